// Date, time and printer-status texts of the main program.
#pragma once
#include <cstdint>
#include <string>

#include "platform/os/printer.h"

// The status code of a BIOS printer byte, tested in this order: 0x20 out of paper -> 1;
// 0x10 clear (off line) -> 2; 0x80 clear (busy) -> 3; 0x08 error -> 4; else 0 (ready).
int PrinterStatusFromByte(std::uint8_t status);
// The status code of the program's printer.
int PrinterStatus();
// The program's printer, built from KESBO_PRINTER on first use.
os::Printer& ThePrinter();
// Makes the printer of the run the one at `target` (empty: the host's first parallel printer).
os::Printer& UseThePrinter(const std::string& target, os::PrinterOptions options);
// Closes the program's printer; the next use builds it again from KESBO_PRINTER (tests).
void ForgetThePrinter();

// The time of day as 12-hour text: "12:05:09 a.m.", "9:30:00 a.m.", " 1:07:45 p.m.".
std::string TimeText();
std::string TimeText(int hour, int minute, int second);

// Julian Day Number of a Gregorian date (Fliegel and Van Flandern); 2000-01-01 is 2451545.
std::int32_t DayNumber(int year, int month, int day);
std::int32_t TodayDayNumber();
struct CalendarDate {
    int year, month, day;
};
CalendarDate DateFromDayNumber(std::int32_t day);
// 0 Sunday .. 6 Saturday.
int WeekdayOf(std::int32_t day);
// "Saturday December 21, 1991"; with full names false the names are cut to three letters.
std::string LongDateText(std::int32_t day, bool fullNames, bool withWeekday);
