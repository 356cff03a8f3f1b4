#pragma once
// The wall clock of a recorded session and of its replay: the UTC reading when the session
// started plus the unscaled time its frames have stood for, in a fixed time zone of the
// offset it started in. Every read of DateTime::UtcNow/Now (the daily reward's, the server
// clock's, the store's stamps) then repeats on replay, frame for frame.

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class Runtime;

class ReplayClock {
public:
    // The system's UTC clock now, in DateTime ticks, and the local zone's offset from it.
    static std::int64_t SystemTicks();
    static int SystemOffsetSeconds();
    // Puts the runtime's clock and the process time zone (TZ) on the session's; returns the
    // zone it replaced (none: TZ was not set), for RestoreZone once the session is over.
    static std::optional<std::string> Install(Runtime& runtime, std::int64_t startTicks,
                                              int utcOffsetSeconds);
    static void RestoreZone(const std::optional<std::string>& zone);
};

}  // namespace engine
