// Printer status codes, time of day, day numbers and long dates.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/date_time.h"
#include "platform/os/clock.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the printer status code, the time and date texts and the day numbers against fixed
// tables, and the day numbers also against a calendar counted forward day by day. The tests that
// depend on the printer or the clock change state shared by the whole process: the printer made
// from KESBO_PRINTER and the clock's set time. They put it back when done, so the order of the
// tests does not matter.
TEST(PrinterStatusFromByte, BitsAreTestedInOrder) {
    // The first bit that applies decides: 0x20 set gives 1, 0x10 clear gives 2, 0x80 clear gives
    // 3, 0x08 set gives 4, otherwise 0. So 0x18 has the error bit but is busy first, code 3.
    struct Case {
        std::uint8_t status;
        int code;
        const char* what;
    } const cases[] = {
        {0x90, 0, "selected and not busy: ready"},
        {0xD1, 0, "bits 0 and 6 are not looked at"},
        {0x20, 1, "off line and out of paper: paper first"},
        {0xB0, 1, "out of paper"},
        {0x80, 2, "not selected"},
        {0x88, 2, "not selected with an error"},
        {0x10, 3, "busy"},
        {0x18, 3, "busy and reporting an error: busy first"},
        {0x98, 4, "error"},
        {0x00, 2, "nothing at all: off line"},
    };
    for (const auto& c : cases) EXPECT_EQ(PrinterStatusFromByte(c.status), c.code) << c.what;
}

// The program's printer is made once, from KESBO_PRINTER, and found later when it can open.
TEST(PrinterStatus, MissingDirectoryIsOffLineUntilItExists) {
    testutil::TempDir dir;
    const std::string target = dir / "spool/printer.txt";
    testutil::ScopedEnv printer("KESBO_PRINTER", target.c_str());
    // A printer made by an earlier test would still have its old target, so it is dropped once the
    // variable is set, and dropped again at the end so that this target does not outlive the test.
    ForgetThePrinter();
    EXPECT_EQ(PrinterStatus(), 2);
    EXPECT_EQ(PrinterStatus(), 2);
    std::filesystem::create_directory(dir / "spool");
    EXPECT_EQ(PrinterStatus(), 0);
    ThePrinter().WriteLine("ticket");
    EXPECT_EQ(testutil::ReadBytes(target), "ticket\r\n");
    ForgetThePrinter();
}

// Hours 0 and 12 both show as 12. From 13 on, a one-digit hour has a blank in front, while the
// same hour in the morning has none: 13 gives " 1:07:45 p.m.", 1 gives "1:00:00 a.m.".
TEST(TimeText, TwelveHourTable) {
    struct Case {
        int h, m, s;
        const char* text;
    } const cases[] = {
        {0, 5, 9, "12:05:09 a.m."},    {0, 0, 0, "12:00:00 a.m."},  {1, 0, 0, "1:00:00 a.m."},
        {9, 30, 0, "9:30:00 a.m."},    {10, 1, 2, "10:01:02 a.m."}, {11, 59, 59, "11:59:59 a.m."},
        {12, 15, 0, "12:15:00 p.m."},  {12, 0, 0, "12:00:00 p.m."}, {13, 7, 45, " 1:07:45 p.m."},
        {14, 5, 0, " 2:05:00 p.m."},   {21, 0, 0, " 9:00:00 p.m."}, {22, 10, 10, "10:10:10 p.m."},
        {23, 59, 59, "11:59:59 p.m."},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeText(c.h, c.m, c.s), c.text) << c.h << ":" << c.m << ":" << c.s;
}

class FixedClock : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a set time cannot leak into later tests.
    void TearDown() override { os::SetClockForTesting(std::nullopt); }
};

TEST_F(FixedClock, TimeAndDayComeFromTheClock) {
    os::SetClockForTesting(os::LocalTime{1991, 12, 21, 13, 7, 45});
    EXPECT_EQ(TimeText(), " 1:07:45 p.m.");
    EXPECT_EQ(TodayDayNumber(), DayNumber(1991, 12, 21));
    EXPECT_EQ(LongDateText(TodayDayNumber(), true, true), "Saturday December 21, 1991");
}

TEST(DayNumber, KnownDays) {
    EXPECT_EQ(DayNumber(2000, 1, 1), 2451545);
    EXPECT_EQ(DayNumber(1970, 1, 1), 2440588);
    EXPECT_EQ(DayNumber(1991, 12, 21), 2448612);
    EXPECT_EQ(DayNumber(2000, 2, 29) + 1, DayNumber(2000, 3, 1));
    EXPECT_EQ(DayNumber(1900, 2, 28) + 1, DayNumber(1900, 3, 1));  // 1900 was no leap year
    EXPECT_EQ(DayNumber(2024, 12, 31) + 1, DayNumber(2025, 1, 1));
}

// The expected date is counted by the leap year rule alone, without the functions under test. The
// range holds 1800, 1900, 2100 and 2200, which have no February 29, and 2000, which has one. The
// assertions stop at the first wrong day, as one slip would make the following days fail too.
TEST(DayNumber, DateComesBackForEveryDayOfFourCenturies) {
    const std::int32_t first = DayNumber(1800, 1, 1);
    const std::int32_t last = DayNumber(2200, 12, 31);
    int year = 1800, month = 1, day = 1;
    const auto lastDay = [](int y, int m) {
        static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        return kDays[m - 1] + (m == 2 && leap ? 1 : 0);
    };
    for (std::int32_t jd = first; jd <= last; ++jd) {
        ASSERT_EQ(DayNumber(year, month, day), jd);
        const CalendarDate date = DateFromDayNumber(jd);
        ASSERT_EQ(date.year, year);
        ASSERT_EQ(date.month, month);
        ASSERT_EQ(date.day, day);
        // After December 31 the day becomes 32, the month 13, and the date goes on at January 1 of
        // the next year.
        if (++day > lastDay(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
}

// `full` picks long or three-letter names for both month and weekday; `weekday` puts the weekday
// in front. The day has no leading zero.
TEST(LongDateText, NamesAndForms) {
    struct Case {
        int y, m, d;
        bool full, weekday;
        const char* text;
    } const cases[] = {
        {1991, 12, 21, true, true, "Saturday December 21, 1991"},
        {2000, 2, 29, false, true, "Tue Feb 29, 2000"},
        {2000, 1, 1, true, false, "January 1, 2000"},
        {2000, 1, 1, false, false, "Jan 1, 2000"},
        {2024, 9, 8, true, true, "Sunday September 8, 2024"},
        {2023, 5, 3, true, true, "Wednesday May 3, 2023"},
        {1999, 7, 16, false, true, "Fri Jul 16, 1999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LongDateText(DayNumber(c.y, c.m, c.d), c.full, c.weekday), c.text);
    }
}

}  // namespace
