// A local time pinned for the programs a test starts: a TZ whose offset puts the local time of
// this moment at a chosen hour, minute and second, and the texts the program writes for the
// moments of a window of the test's own. A test then checks the exact text, whatever the hour,
// date and time zone it runs in, and a clock that moves past midnight meanwhile is no fault.
#pragma once
#include <cstdio>
#include <ctime>
#include <set>
#include <string>

namespace testutil {

// The hours of the table every time-bearing test runs over: midnight's hour, a morning hour
// without padding, noon's hour (" a.m." as the program has it), the first padded afternoon
// hour, and the last seconds of the day.
struct ClockCase {
    const char* name;
    int hour, minute, second;
};
inline constexpr ClockCase kClockCases[] = {
    {"MidnightHour", 0, 5, 9},           {"NineAm", 9, 30, 0}, {"NoonHour", 12, 15, 0}, {"OnePm", 13, 7, 45},
    {"LastSecondsOfTheDay", 23, 59, 55},
};

class PinnedClock {
public:
    // Local time is UTC plus offset_; the offset stays within half a day either way, so the
    // TZ text is one that every C library takes.
    PinnedClock(int hour, int minute, int second) {
        const long now = static_cast<long>(std::time(nullptr)) % kDay;
        long offset = ((hour * 3600L + minute * 60L + second) - now) % kDay;
        if (offset > kDay / 2) offset -= kDay;
        if (offset <= -kDay / 2) offset += kDay;
        offset_ = offset;
    }

    // For the environment of the programs started. POSIX counts the offset west of UTC.
    std::string Tz() const {
        const long west = -offset_;
        const long size = west < 0 ? -west : west;
        char text[32];
        std::snprintf(text, sizeof text, "PIN%c%ld:%02ld:%02ld", west < 0 ? '-' : '+', size / 3600,
                      size / 60 % 60, size % 60);
        return text;
    }

    // The program's 12-hour time text: hour 0 is "12" and hours 1 to 11 have no padding, all
    // " a.m."; noon's hour is "12" and hours 13 to 23 less 12 are padded to two characters, all
    // " p.m.".
    static std::string TimeText(int hour, int minute, int second) {
        char text[32];
        if (hour < 12)
            std::snprintf(text, sizeof text, "%d:%02d:%02d a.m.", hour == 0 ? 12 : hour, minute, second);
        else
            std::snprintf(text, sizeof text, "%2d:%02d:%02d p.m.", hour == 12 ? 12 : hour - 12, minute,
                          second);
        return text;
    }

    // "Saturday December 21, 1991", as the ticket writes the date.
    std::string LongDateAt(std::time_t utc) const {
        const std::tm local = Local(utc);
        static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};
        static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
        return std::string(kDays[local.tm_wday]) + " " + kMonths[local.tm_mon] + " " +
               std::to_string(local.tm_mday) + ", " + std::to_string(local.tm_year + 1900);
    }
    std::string TimeTextAt(std::time_t utc) const {
        const std::tm local = Local(utc);
        return TimeText(local.tm_hour, local.tm_min, local.tm_sec);
    }

    // Every text `text(moment)` gives from `from` to `to`, both included: what a program may
    // have written for something done between two moments the test took.
    template <class Text>
    std::set<std::string> Between(std::time_t from, std::time_t to, Text text) const {
        std::set<std::string> texts;
        for (std::time_t at = from; at <= to; ++at) texts.insert(text(at));
        return texts;
    }
    std::set<std::string> TimeTextsBetween(std::time_t from, std::time_t to) const {
        return Between(from, to, [this](std::time_t at) { return TimeTextAt(at); });
    }

private:
    static constexpr long kDay = 24L * 3600L;

    std::tm Local(std::time_t utc) const {
        const std::time_t shifted = utc + offset_;
        std::tm parts{};
        gmtime_r(&shifted, &parts);
        return parts;
    }

    long offset_ = 0;
};

}  // namespace testutil
