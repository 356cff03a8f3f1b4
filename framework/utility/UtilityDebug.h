#pragma once
// The three log channels of the studio layers — framework "VKFM.", SDK "VKSDK." and game
// "VK." — each with its own switch below the engine's global log switch.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/StringFormat.h"

namespace VeskoFramework::Utility::Debug {

// Channel switches, on by default in every runtime.
bool& IsLogFM();
bool& IsLogSDK();
bool& IsLogGame();

namespace detail {
bool FMEnabled();
void WriteFM(std::string_view text);

template <class T>
concept PointerLike = (std::is_pointer_v<T> && !std::is_convertible_v<T, const char*>) ||
                      requires(const T& p) {
    p.get();
    *p;
    static_cast<bool>(p);
};
}  // namespace detail

// Framework channel: any value, in its own text form (numbers, text, anything with an
// operator<<). A null value — nullptr, a null pointer or handle — logs the bare prefix;
// a pointer or handle to a value logs the value.
void LogFM(std::nullptr_t);
void LogFM(const char* log);
template <class T>
void LogFM(const T& log) {
    if (!detail::FMEnabled()) return;
    if constexpr (detail::PointerLike<T>) {
        if (!log) return detail::WriteFM({});
        LogFM(*log);
    } else {
        detail::WriteFM(engine::ToText(log));
    }
}

// SDK channel. A null text logs the bare prefix.
void LogSDK(std::string_view log);
void LogSDK(const char* log);

// The framework and SDK channels at warning, error and exception level: the layers' own
// failures, under the same prefix and switch as their other lines.
void LogWarningFM(std::string_view log);
void LogErrorFM(std::string_view log);
void LogExceptionFM(std::string_view log);
void LogWarningSDK(std::string_view log);
void LogErrorSDK(std::string_view log);
void LogExceptionSDK(std::string_view log);

// Game channel at information, warning and error level. A null text logs the bare prefix.
void Log(std::string_view log);
void Log(const char* log);
void LogWarning(std::string_view log);
void LogWarning(const char* log);
void LogError(std::string_view log);
void LogError(const char* log);

// Turns all three channels off.
void Release();

}  // namespace VeskoFramework::Utility::Debug
