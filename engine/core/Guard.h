#pragma once
// The engine's one "call it, log what it throws, go on" guard. Every place that invokes
// code it does not own (lifecycle callbacks, listeners, persistent calls, routine steps,
// event handlers) goes through it, so nothing thrown by user code escapes the frame.

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

// Logs an exception caught by a guard as "Exception in <origin>: <what>".
void LogGuardedException(std::string_view origin, std::string_view what);

// The message of the exception being handled, or "unknown exception".
inline std::string CurrentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Runs fn(); whatever it throws (std::exception or not) is handed to onError with its
// message and swallowed. Returns true when fn returned normally.
template <class F, class OnError>
bool GuardWith(F&& fn, OnError&& onError) noexcept {
    try {
        std::forward<F>(fn)();
        return true;
    } catch (...) {
        try {
            onError(CurrentExceptionMessage());
        } catch (...) {
            // A failing error handler must not take the frame down either.
        }
        return false;
    }
}

// Runs fn(); what it throws is logged as an exception of `origin` and swallowed.
template <class F>
bool Guard(std::string_view origin, F&& fn) noexcept {
    return GuardWith(std::forward<F>(fn),
                     [origin](const std::string& what) { LogGuardedException(origin, what); });
}

}  // namespace engine
