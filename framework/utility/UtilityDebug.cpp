/*
 * Prefixes each line with its channel's tag and passes it to the current runtime's logger at the
 * chosen level. The public functions pick switch, level and prefix, and all of them end in Write,
 * which tests both switches. The channel switches live in a per-runtime singleton, so changing one
 * affects only that runtime.
 */
#include "framework/utility/UtilityDebug.h"

#include "engine/core/Runtime.h"

namespace VeskoFramework::Utility::Debug {
namespace {

struct State {
    bool IsLogFM = true;
    bool IsLogSDK = true;
    bool IsLogGame = true;
};

State& S() {
    return engine::Runtime::Current().Singleton<State>();
}

// Both tests come before the line is built, so a muted channel costs no allocation.
void Write(bool on, engine::LogLevel level, std::string_view prefix, std::string_view text) {
    if (!on) return;
    engine::Logger& log = engine::Runtime::Current().log();
    if (!log.logEnabled) return;
    std::string line;
    line.reserve(prefix.size() + text.size());
    line += prefix;
    line += text;
    log.Log(level, line);
}

// Building a string_view straight from a null pointer is undefined, so the const char* overloads
// pass through here.
std::string_view OrEmpty(const char* p) {
    return p ? std::string_view(p) : std::string_view();
}

constexpr std::string_view kFM = "VKFM.";
constexpr std::string_view kSDK = "VKSDK.";
constexpr std::string_view kGame = "VK.";

}  // namespace

bool& IsLogFM() {
    return S().IsLogFM;
}
bool& IsLogSDK() {
    return S().IsLogSDK;
}
bool& IsLogGame() {
    return S().IsLogGame;
}

namespace detail {
// Lets the LogFM template skip turning a value into text when the line would be dropped anyway.
bool FMEnabled() {
    return S().IsLogFM && engine::Runtime::Current().log().logEnabled;
}
void WriteFM(std::string_view text) {
    Write(S().IsLogFM, engine::LogLevel::Info, kFM, text);
}
}  // namespace detail

void LogFM(std::nullptr_t) {
    detail::WriteFM({});
}
void LogFM(const char* log) {
    detail::WriteFM(OrEmpty(log));
}

void LogSDK(std::string_view log) {
    Write(S().IsLogSDK, engine::LogLevel::Info, kSDK, log);
}
void LogSDK(const char* log) {
    // The argument is now a string_view, so this picks the other overload and does not recurse.
    LogSDK(OrEmpty(log));
}

void LogWarningFM(std::string_view log) {
    Write(S().IsLogFM, engine::LogLevel::Warning, kFM, log);
}
void LogErrorFM(std::string_view log) {
    Write(S().IsLogFM, engine::LogLevel::Error, kFM, log);
}
void LogExceptionFM(std::string_view log) {
    Write(S().IsLogFM, engine::LogLevel::Exception, kFM, log);
}
void LogWarningSDK(std::string_view log) {
    Write(S().IsLogSDK, engine::LogLevel::Warning, kSDK, log);
}
void LogErrorSDK(std::string_view log) {
    Write(S().IsLogSDK, engine::LogLevel::Error, kSDK, log);
}
void LogExceptionSDK(std::string_view log) {
    Write(S().IsLogSDK, engine::LogLevel::Exception, kSDK, log);
}

void Log(std::string_view log) {
    Write(S().IsLogGame, engine::LogLevel::Info, kGame, log);
}
void Log(const char* log) {
    Log(OrEmpty(log));
}
void LogWarning(std::string_view log) {
    Write(S().IsLogGame, engine::LogLevel::Warning, kGame, log);
}
void LogWarning(const char* log) {
    LogWarning(OrEmpty(log));
}
void LogError(std::string_view log) {
    Write(S().IsLogGame, engine::LogLevel::Error, kGame, log);
}
void LogError(const char* log) {
    LogError(OrEmpty(log));
}

// The engine's global switch is left alone, and a channel can be turned on again through its
// reference.
void Release() {
    State& s = S();
    s.IsLogFM = false;
    s.IsLogSDK = false;
    s.IsLogGame = false;
}

}  // namespace VeskoFramework::Utility::Debug
