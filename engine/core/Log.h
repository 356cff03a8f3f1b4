#pragma once
// The engine's one logger: levels, the global switch and the sinks that receive lines.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

const char* LogLevelName(LogLevel level);

// A set of levels, for the console's choice of what it shows.
using LogLevels = unsigned;
constexpr LogLevels LogLevelBit(LogLevel level) {
    return 1u << static_cast<unsigned>(level);
}
constexpr LogLevels kAllLogLevels = 0xFu;

struct LogEntry {
    LogLevel level;
    std::string message;
};

// A sink receives every line that passes the global switch. Sinks may be called from
// any thread; the logger serialises the calls.
using LogSink = std::function<void(const LogEntry&)>;

class Logger {
public:
    Logger();

    // The global log switch: when off, nothing reaches any sink.
    bool logEnabled = true;

    void Log(LogLevel level, std::string_view message);
    void Info(std::string_view m) { Log(LogLevel::Info, m); }
    void Warning(std::string_view m) { Log(LogLevel::Warning, m); }
    void Error(std::string_view m) { Log(LogLevel::Error, m); }
    void Exception(std::string_view m) { Log(LogLevel::Exception, m); }

    // A line for the person at the console (a bot's report, a closing summary): always on
    // the console while it is on, whatever its level, and to every sink and the file as info.
    void Print(std::string_view message);

    int AddSink(LogSink sink);
    void RemoveSink(int id);
    // The console sink writes to stdout, marking warnings and errors. On by default.
    void SetConsole(bool on);
    // The levels the console shows (all by default).
    void SetConsoleLevels(LogLevels levels);
    // Every line from now on is also appended to `path` (its folder is made), one line each,
    // written through at once so that a killed process keeps what it logged. A log from an
    // earlier run is kept beside it as PATH.1. False with the reason when it cannot be opened.
    bool OpenFile(const std::filesystem::path& path, std::string* error = nullptr);
    void CloseFile();

    ~Logger();

private:
    void Write(LogLevel level, std::string_view message, bool always);

    std::mutex mutex_;
    std::vector<std::pair<int, LogSink>> sinks_;
    int nextId_ = 1;
    bool console_ = true;
    LogLevels consoleLevels_ = kAllLogLevels;
    std::FILE* file_ = nullptr;
};

// Collects lines for tests to read.
class LogCapture {
public:
    explicit LogCapture(Logger& logger);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Messages() const;
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear();

private:
    Logger& logger_;
    int id_;
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

// Shorthands to the current runtime's logger.
namespace Debug {
void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void LogException(std::string_view message);
}  // namespace Debug

}  // namespace engine
