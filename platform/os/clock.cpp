/*
 * Gives the host's local time, or the fixed time from SetClockForTesting until nullopt clears it.
 */
#include "platform/os/clock.h"

#include <ctime>

namespace os {
namespace {
std::optional<LocalTime> fixedClock;
}

LocalTime Now() {
    if (fixedClock) return *fixedClock;
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // tm counts years from 1900 and months from 0: 95 and 11 become 1995 and 12.
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                     parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

void SetClockForTesting(std::optional<LocalTime> fixed) { fixedClock = fixed; }

}  // namespace os
