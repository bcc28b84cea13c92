// The printer: where its lines go and how its status reads.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/os/printer.h"
#include "tests/support/temp_dir.h"

namespace {

using testutil::ReadBytes;
using testutil::TempDir;

// Bit 7 (not busy) plus bit 4 (selected), with the acknowledge, paper and error bits clear.
constexpr std::uint8_t kReady = 0x90;

TEST(Printer, FileTargetAppendsLinesWithCrLf) {
    TempDir dir;
    // Text already in the file must survive, which shows that the target is opened for appending
    // and not truncated.
    testutil::WriteBytes(dir / "lpt1.txt", "earlier\r\n");
    os::Printer printer(dir / "lpt1.txt");
    EXPECT_EQ(printer.StatusByte(), kReady);
    printer.WriteLine("Item 12");
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the 5
    // would be read as part of the escape.
    printer.WriteLine(
        "\x9C"
        "5.00");
    // The printer is still open here, so each line must have reached the file by the time
    // WriteLine returns.
    EXPECT_EQ(ReadBytes(dir / "lpt1.txt"),
              "earlier\r\nItem 12\r\n\x9C"
              "5.00\r\n");
}

TEST(Printer, PipeTargetFeedsTheCommand) {
    TempDir dir;
    {
        // What follows the bar is run as a shell command, hence the redirection and the quotes
        // around the path.
        os::Printer printer("|cat > '" + (dir / "piped.txt") + "'");
        EXPECT_EQ(printer.StatusByte(), kReady);
        printer.WriteLine("first");
        // A form feed at the end does not stand in for the line ending: CR LF still follows it.
        printer.WriteLine("second\f");
    }  // closing the pipe lets the command finish
    EXPECT_EQ(ReadBytes(dir / "piped.txt"), "first\r\nsecond\f\r\n");
}

TEST(Printer, TargetThatCannotOpenIsOffLineUntilItCan) {
    TempDir dir;
    os::Printer printer(dir / "later/lpt1.txt");
    EXPECT_EQ(printer.StatusByte(), 0x00);
    EXPECT_EQ(printer.StatusByte(), 0x00);
    std::filesystem::create_directory(dir / "later");
    // The same object turns ready with no write in between, so a status request has to retry an
    // open that failed before.
    EXPECT_EQ(printer.StatusByte(), kReady);
    printer.WriteLine("now");
    EXPECT_EQ(ReadBytes(dir / "later/lpt1.txt"), "now\r\n");
}

TEST(Printer, CharacterDeviceWithoutPrinterStatusIsReady) {
    os::Printer printer("/dev/null");
    EXPECT_EQ(printer.StatusByte(), kReady);
    printer.WriteLine("gone");
}

TEST(Printer, EmptyTargetIsTheFirstParallelPort) { EXPECT_EQ(os::Printer("").Target(), "/dev/lp0"); }

TEST(Printer, TargetComesFromTheEnvironment) {
    {
        testutil::ScopedEnv unset("KESBO_PRINTER", nullptr);
        EXPECT_EQ(os::Printer::TargetFromEnvironment(), "/dev/lp0");
    }
    // The bar stays in the returned target, since it is what marks a command rather than a path.
    testutil::ScopedEnv set("KESBO_PRINTER", "|lp -d stall -o raw");
    EXPECT_EQ(os::Printer::TargetFromEnvironment(), "|lp -d stall -o raw");
}

// Code page 437 goes out as it is unless UTF-8 is asked for; controls pass unchanged either way.
TEST(Printer, CharsetDecidesTheBytesOfEveryLine) {
    TempDir dir;
    for (auto charset : {os::PrinterCharset::Cp437, os::PrinterCharset::Utf8}) {
        const std::string target = dir / (charset == os::PrinterCharset::Utf8 ? "utf8.txt" : "cp437.txt");
        os::Printer printer(target, os::PrinterOptions{charset});
        ASSERT_EQ(printer.StatusByte(), kReady);
        EXPECT_TRUE(
            printer.WriteLine("\x9C"
                              "5.00 \xC9\xCD\xBB"));
        // Code page 437 also has a glyph at 0x0C, so a plain table lookup for UTF-8 would lose the
        // page feed.
        EXPECT_TRUE(printer.WriteLine("\x0C"));
    }
    EXPECT_EQ(ReadBytes(dir / "cp437.txt"),
              "\x9C"
              "5.00 \xC9\xCD\xBB\r\n\x0C\r\n");
    EXPECT_EQ(ReadBytes(dir / "utf8.txt"),
              "\u00A3"
              "5.00 \u2554\u2550\u2557\r\n\x0C\r\n");
}

TEST(Printer, CharsetComesFromTheEnvironment) {
    // Unset, empty and unknown values all fall back to code page 437.
    struct Case {
        const char* value;
        os::PrinterCharset charset;
    } const cases[] = {
        {nullptr, os::PrinterCharset::Cp437},  {"", os::PrinterCharset::Cp437},
        {"utf-8", os::PrinterCharset::Utf8},   {"UTF-8", os::PrinterCharset::Utf8},
        {"utf8", os::PrinterCharset::Utf8},    {"cp437", os::PrinterCharset::Cp437},
        {"latin1", os::PrinterCharset::Cp437}, {"utf-16", os::PrinterCharset::Cp437},
    };
    for (const auto& c : cases) {
        testutil::ScopedEnv set("KESBO_PRINTER_CHARSET", c.value);
        EXPECT_EQ(os::Printer::CharsetFromEnvironment(), c.charset) << (c.value ? c.value : "unset");
    }
}

// Status register of the parallel port as the Linux driver hands it over, and the BIOS byte.
TEST(Printer, LinuxRegisterBecomesTheBiosByte) {
    // Every row fits (reg & 0xF8) ^ 0x48: acknowledge and error are inverted and the low three
    // bits dropped. Out of paper, 0x70 ^ 0x48 = 0x38: paper out, selected and error set, not-busy
    // clear.
    struct Case {
        int reg;
        std::uint8_t bios;
        const char* what;
    } const cases[] = {
        {0xD8, 0x90, "idle and ready: not busy, ack high, selected, no error"},
        {0x58, 0x10, "busy"},
        {0x40, 0x08, "off line: not selected, error line low, busy"},
        {0x70, 0x38, "out of paper"},
        {0xDF, 0x90, "unused low bits are dropped"},
        {0x98, 0xD0, "acknowledge pulse (line low) reads as bit 6 set"},
        {0xD0, 0x98, "error line low reads as bit 3 set"},
    };
    for (const auto& c : cases) EXPECT_EQ(os::BiosStatusFromLinuxRegister(c.reg), c.bios) << c.what;
}

}  // namespace
