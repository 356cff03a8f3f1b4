/*
 * Puts DateTime's UTC clock and the process's TZ variable under a session's control, and can put
 * the zone back. Install replaces both and hands back the former TZ, which the caller keeps for
 * RestoreZone. The installed clock holds a plain pointer to the runtime, so it must not be read
 * once that runtime is gone.
 */
#include "engine/replay/ReplayClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/core/DateTime.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

std::int64_t ReplayClock::SystemTicks() {
    return DateTime::UtcNow().Ticks();
}

int ReplayClock::SystemOffsetSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (!localtime_r(&now, &tm)) return 0;
    return static_cast<int>(tm.tm_gmtoff);
}

std::optional<std::string> ReplayClock::Install(Runtime& runtime, std::int64_t startTicks,
                                                int utcOffsetSeconds) {
    std::optional<std::string> previous;
    // Copied at once, because the setenv below may invalidate the text getenv points to.
    if (const char* tz = std::getenv("TZ")) previous = tz;
    // POSIX zones count west of Greenwich as positive: UTC+8 is "VRT-08:00:00".
    const int west = -utcOffsetSeconds;
    // The sign is printed separately, so the fields come from the magnitude: an offset of 19800
    // gives "VRT-05:30:00".
    const int a = std::abs(west);
    char tz[32];
    std::snprintf(tz, sizeof tz, "VRT%c%02d:%02d:%02d", west < 0 ? '-' : '+', a / 3600, a / 60 % 60, a % 60);
    setenv("TZ", tz, 1);
    tzset();
    Runtime* rt = &runtime;
    DateTime::UtcClock() = [rt, startTicks] {
        const double ticks = std::floor(rt->time().realtimeSinceStartup * TimeSpan::TicksPerSecond);
        return DateTime(
            std::min<std::int64_t>(startTicks + static_cast<std::int64_t>(ticks), DateTime::MaxTicks),
            DateTimeKind::Utc);
    };
    return previous;
}

void ReplayClock::RestoreZone(const std::optional<std::string>& zone) {
    if (zone)
        setenv("TZ", zone->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace engine
