/*
 * Sends each log line to stdout, an optional file and the registered sinks, one line at a time
 * under the logger's mutex. Log and Print both end in Write, which drops the line when the global
 * switch is off and otherwise serves the three outputs in that order. LogCapture registers itself
 * as a sink and keeps copies under its own mutex, so it can be read while other threads log. The
 * Debug functions and the guard's report reach the logger through the current runtime.
 */
#include "engine/core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Runtime.h"

namespace engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Exception:
            return "exception";
    }
    return "?";
}

namespace {
const char* Mark(LogLevel level) {
    return level == LogLevel::Info      ? ""
           : level == LogLevel::Warning ? "[warning] "
           : level == LogLevel::Error   ? "[error] "
                                        : "[exception] ";
}
}  // namespace

Logger::Logger() = default;

Logger::~Logger() {
    CloseFile();
}

void Logger::Log(LogLevel level, std::string_view message) {
    Write(level, message, false);
}

void Logger::Print(std::string_view message) {
    Write(LogLevel::Info, message, true);
}

// `always` skips only the level filter: a console that is switched off stays silent. Sinks run
// with the mutex held, so a sink must not log to this logger or add or remove sinks, which would
// lock the mutex a second time.
void Logger::Write(LogLevel level, std::string_view message, bool always) {
    if (!logEnabled) return;
    LogEntry entry{level, std::string(message)};
    std::lock_guard lock(mutex_);
    const char* mark = Mark(level);
    if (console_ && (always || (consoleLevels_ & LogLevelBit(level)))) {
        std::fprintf(stdout, "%s%s\n", mark, entry.message.c_str());
        std::fflush(stdout);
    }
    if (file_) {
        std::fprintf(file_, "%s%s\n", mark, entry.message.c_str());
        std::fflush(file_);
    }
    for (auto& [id, sink] : sinks_) sink(entry);
}

// A line shows when its level's bit is in the mask: Error is 1 << 2 = 4 and Exception is 8, so 12
// shows those two, plus whatever comes through Print.
void Logger::SetConsoleLevels(LogLevels levels) {
    std::lock_guard lock(mutex_);
    consoleLevels_ = levels;
}

bool Logger::OpenFile(const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (std::filesystem::exists(path, ec)) {
        auto previous = path;
        previous += ".1";
        std::filesystem::rename(path, previous, ec);
    }
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        if (error) *error = std::string(std::strerror(errno));
        return false;
    }
    // The new file is already open here, so a failed open leaves the current log in use.
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = f;
    return true;
}

void Logger::CloseFile() {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

// Ids count up from 1 and are not reused, so a late RemoveSink cannot hit somebody else's sink.
int Logger::AddSink(LogSink sink) {
    std::lock_guard lock(mutex_);
    sinks_.emplace_back(nextId_, std::move(sink));
    return nextId_++;
}

void Logger::RemoveSink(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(sinks_, [id](auto& s) { return s.first == id; });
}

void Logger::SetConsole(bool on) {
    std::lock_guard lock(mutex_);
    console_ = on;
}

LogCapture::LogCapture(Logger& logger) : logger_(logger) {
    id_ = logger_.AddSink([this](const LogEntry& e) {
        std::lock_guard lock(mutex_);
        entries_.push_back(e);
    });
}

// RemoveSink takes the logger's mutex and so waits out a line being delivered; the callback cannot
// touch this object once it is gone. The logger must still exist.
LogCapture::~LogCapture() {
    logger_.RemoveSink(id_);
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> LogCapture::Messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (auto& e : entries_) out.push_back(e.message);
    return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

// Counts entries, not occurrences: the message "aa" searched for "a" adds 1. An empty fragment
// matches each entry.
int LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& e : entries_)
        if (e.message.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

namespace Debug {
void Log(std::string_view m) {
    Runtime::Current().log().Info(m);
}
void LogWarning(std::string_view m) {
    Runtime::Current().log().Warning(m);
}
void LogError(std::string_view m) {
    Runtime::Current().log().Error(m);
}
void LogException(std::string_view m) {
    Runtime::Current().log().Exception(m);
}
}  // namespace Debug

}  // namespace engine

#include "engine/core/Guard.h"

namespace engine {
void LogGuardedException(std::string_view origin, std::string_view what) {
    std::string m = "Exception in ";
    m.append(origin).append(": ").append(what);
    // Callbacks can run while no runtime is current (a request finishing as its runtime
    // ends); their failures have nowhere to go then, and must not throw from the guard.
    if (Runtime* rt = Runtime::CurrentOrNull()) rt->log().Exception(m);
}
}  // namespace engine
