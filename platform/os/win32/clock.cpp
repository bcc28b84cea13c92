// The local date and time from Windows itself.
#include <windows.h>

#include "platform/os/clock.h"

namespace os {
namespace {
std::optional<LocalTime> fixedClock;
}

LocalTime Now() {
    if (fixedClock) return *fixedClock;
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

void SetClockForTesting(std::optional<LocalTime> fixed) { fixedClock = fixed; }

}  // namespace os
