// Local date and time of the host.
#pragma once
#include <optional>

namespace os {

struct LocalTime {
    int year, month, day, hour, minute, second;
};

LocalTime Now();
// Tests fix the clock; nullopt returns to the host clock.
void SetClockForTesting(std::optional<LocalTime> fixed);

}  // namespace os
