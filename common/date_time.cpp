/*
 * Turns clock readings and day numbers into display text, and keeps one shared printer. Dates
 * travel as a single integer: DayNumber() packs year, month and day, DateFromDayNumber() unpacks
 * them, and LongDateText() builds its text from that integer alone. The printer functions that
 * need the device share the pointer in PrinterSlot(), which ThePrinter() fills on first use.
 */
#include "common/date_time.h"

#include "platform/os/clock.h"

namespace {

constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

std::string Name(const char* full, bool fullNames) {
    std::string name(full);
    return fullNames ? name : name.substr(0, 3);
}

std::string TwoDigits(int n) {
    return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

}  // namespace

int PrinterStatusFromByte(std::uint8_t status) {
    // The first match wins: a byte of 0x20 gives 1, although its clear 0x10 and 0x80 bits would
    // also match the next two tests.
    if (status & 0x20) return 1;     // out of paper
    if (!(status & 0x10)) return 2;  // not selected: off line
    if (!(status & 0x80)) return 3;  // busy
    if (status & 0x08) return 4;     // input/output error
    return 0;
}

namespace {
// Never destroyed at exit: a pipe to a print command is closed by the end of the process, and
// no destructor runs after the last line has gone out.
os::Printer*& PrinterSlot() {
    static os::Printer* printer = nullptr;
    return printer;
}
}  // namespace

os::Printer& ThePrinter() {
    os::Printer*& printer = PrinterSlot();
    if (!printer)
        printer = new os::Printer(os::Printer::TargetFromEnvironment(),
                                  os::PrinterOptions{os::Printer::CharsetFromEnvironment()});
    return *printer;
}

os::Printer& UseThePrinter(const std::string& target, os::PrinterOptions options) {
    // The old printer is destroyed before the new one is built, so references obtained earlier
    // from ThePrinter() are no longer valid.
    delete PrinterSlot();
    PrinterSlot() = new os::Printer(target, options);
    return *PrinterSlot();
}

void ForgetThePrinter() {
    delete PrinterSlot();
    // Without this reset ThePrinter() would return the deleted object instead of building a new
    // one.
    PrinterSlot() = nullptr;
}

int PrinterStatus() { return PrinterStatusFromByte(ThePrinter().StatusByte()); }

std::string TimeText(int hour, int minute, int second) {
    std::string text;
    const char* suffix = " a.m.";
    if (hour == 0) {
        text = "12";
    } else if (hour < 12) {
        text = std::to_string(hour);
    } else if (hour == 12) {
        text = "12";  // noon is the first hour after midday
        suffix = " p.m.";
    } else {
        const int h = hour - 12;
        // Only afternoon hours are padded: 13 gives " 1", while 9 in the morning stays "9".
        text = (h < 10 ? " " : "") + std::to_string(h);
        suffix = " p.m.";
    }
    return text + ":" + TwoDigits(minute) + ":" + TwoDigits(second) + suffix;
}

std::string TimeText() {
    const os::LocalTime now = os::Now();
    return TimeText(now.hour, now.minute, now.second);
}

std::int32_t DayNumber(int year, int month, int day) {
    const std::int32_t y = year, m = month, d = day;
    const std::int32_t a = (m - 14) / 12;  // -1 for January and February, else 0
    // Years are counted from March, which puts the leap day last. For 2000-01-01 the terms are
    // 2483334 + 336 - 51 + 1 - 32075 = 2451545.
    return (1461 * (y + 4800 + a)) / 4 + (367 * (m - 2 - 12 * a)) / 12 - (3 * ((y + 4900 + a) / 100)) / 4 +
           d - 32075;
}

std::int32_t TodayDayNumber() {
    const os::LocalTime now = os::Now();
    return DayNumber(now.year, now.month, now.day);
}

CalendarDate DateFromDayNumber(std::int32_t jd) {
    std::int32_t l = jd + 68569;
    const std::int32_t n = (4 * l) / 146097;
    l = l - (146097 * n + 3) / 4;
    std::int32_t i = (4000 * (l + 1)) / 1461001;
    l = l - (1461 * i) / 4 + 31;
    std::int32_t j = (80 * l) / 2447;
    const std::int32_t k = l - (2447 * j) / 80;
    // Here j counts months from March as 1, so 11 and 12 are January and February of the next
    // calendar year: day 2451545 has j = 11, giving l = 1, month 1, year 2000.
    l = j / 11;
    j = j + 2 - 12 * l;
    i = 100 * (n - 49) + i + l;
    return CalendarDate{i, j, k};
}

int WeekdayOf(std::int32_t day) {
    // Widened to 64 bits so that adding 1 cannot overflow; 2451545 gives 6, a Saturday. A negative
    // day leaves a negative remainder, which the next line lifts into 0..6.
    const int w = static_cast<int>((static_cast<std::int64_t>(day) + 1) % 7);
    return w < 0 ? w + 7 : w;
}

std::string LongDateText(std::int32_t day, bool fullNames, bool withWeekday) {
    const CalendarDate date = DateFromDayNumber(day);
    std::string text;
    if (withWeekday) text = Name(kWeekdays[WeekdayOf(day)], fullNames) + " ";
    const int month = (date.month >= 1 && date.month <= 12) ? date.month : 1;
    return text + Name(kMonths[month - 1], fullNames) + " " + std::to_string(date.day) + ", " +
           std::to_string(date.year);
}
