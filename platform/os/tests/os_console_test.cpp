// The plain console: what reaches the terminal, the tracked cursor, line and key input.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/console.h"

namespace console = os::console;

namespace {

// Runs the console against two strings in memory, so no terminal is needed. The fixture hands both
// to the console and fixes the width and the starting cursor. Each test then feeds input or writes
// text, and compares the resulting bytes, return values or tracked cursor. The console keeps this
// setup between calls, so a test that changes the width or cursor relies on the next SetUp to
// restore them.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        console::SetOutputForTesting(&out);
        console::SetInputForTesting(&in);
        console::SetWidthForTesting(80);
        console::SetCursorForTesting(1, 1);
    }
    // The console holds pointers to the fixture's strings, which die with it, so both are
    // withdrawn here.
    void TearDown() override {
        console::SetOutputForTesting(nullptr);
        console::SetInputForTesting(nullptr);
        console::SetWidthForTesting(0);
    }
    std::string out;
    std::string in;
};

TEST_F(ConsoleTest, ColoursUseThePcNumbers) {
    // PC and ANSI numbers swap red and blue, and PC colours from 8 up use the bright 90 range: 12
    // is 8 + 4, bright red, hence 91, while background 1 is blue, hence 44.
    struct Case {
        int fg, bg;
        const char* sequence;
    } const cases[] = {
        {7, 0, "\x1b[0;37;40m"},  {15, 0, "\x1b[0;97;40m"}, {10, 0, "\x1b[0;92;40m"},
        {12, 0, "\x1b[0;91;40m"}, {14, 1, "\x1b[0;93;44m"}, {9, 0, "\x1b[0;94;40m"},
        {6, 3, "\x1b[0;33;46m"},
    };
    for (const auto& c : cases) {
        out.clear();
        console::SetColour(c.fg, c.bg);
        EXPECT_EQ(out, c.sequence) << c.fg << "/" << c.bg;
    }
}

TEST_F(ConsoleTest, CursorPlacingAndClearing) {
    // GotoXY takes the column first, the escape sequence the row first.
    console::GotoXY(5, 10);
    EXPECT_EQ(out, "\x1b[10;5H");
    EXPECT_EQ(console::WhereY(), 10);
    EXPECT_EQ(console::WhereX(), 5);
    out.clear();
    console::ClearScreen();
    EXPECT_EQ(out, "\x1b[H\x1b[2J");
    EXPECT_EQ(console::WhereY(), 1);
}

TEST_F(ConsoleTest, WriteConvertsToUtf8AndTracksLines) {
    // Three bytes grow to eight in UTF-8, yet the cursor moves three columns, from 1 to 4.
    console::Write("\xB2\xDB\x9C");
    EXPECT_EQ(out, "\u2593\u2588\u00A3");
    EXPECT_EQ(console::WhereX(), 4);
    console::WriteLine("x");
    console::Write("a\nb\r\n");
    EXPECT_EQ(console::WhereY(), 4);
    EXPECT_EQ(console::WhereX(), 1);
    EXPECT_EQ(out, "\u2593\u2588\u00A3x\r\na\r\nb\r\n");
}

TEST_F(ConsoleTest, LongTextWrapsAtTheTerminalWidth) {
    console::SetWidthForTesting(10);
    console::Write(std::string(10, '-'));
    EXPECT_EQ(console::WhereY(), 1);  // the terminal wraps only at the next character
    console::Write("+");
    EXPECT_EQ(console::WhereY(), 2);
    EXPECT_EQ(console::WhereX(), 2);
    // From column 2 of row 2, nine dashes fill that row, ten fill row 3 and six land on row 4.
    console::Write(std::string(25, '-'));
    EXPECT_EQ(console::WhereY(), 4);
    console::WriteLine();
    EXPECT_EQ(console::WhereY(), 5);
}

TEST_F(ConsoleTest, ExactlyFullLineThenLineEndGoesDownOnce) {
    console::SetWidthForTesting(10);
    console::WriteLine(std::string(10, '-'));
    EXPECT_EQ(console::WhereY(), 2);
    EXPECT_EQ(console::WhereX(), 1);
}

TEST_F(ConsoleTest, BottomRowScrollsInsteadOfGrowing) {
    console::GotoXY(1, 25);
    console::WriteLine("last");
    EXPECT_EQ(console::WhereY(), 25);
}

TEST_F(ConsoleTest, ReadLineEditsAndEchoes) {
    struct Case {
        const char* typed;
        std::size_t maxLen;
        const char* line;
    } const cases[] = {
        {"abc\n", 126, "abc"},
        {"abx\bc\r", 126, "abc"},
        {"abx\x7f"
         "c\r",
         126, "abc"},
        {"wrong\x1bright\r", 126, "right"},
        {"\b\bok\r", 126, "ok"},
        {"\xC2\xA3"
         "5\r",
         126,
         "\x9C"
         "5"},
        {"\xE2\x82\xAC"
         "5\r",
         126, "5"},  // no euro sign in CP437: refused
        {"abcdef\r", 3, "abc"},
        {"", 126, ""},
    };
    for (const auto& c : cases) {
        in = c.typed;
        EXPECT_EQ(console::ReadLine(c.maxLen), c.line) << "typed " << c.typed;
    }
}

TEST_F(ConsoleTest, ReadLineTakesAtMost126) {
    in = std::string(200, 'y') + "\n";
    EXPECT_EQ(console::ReadLine(500), std::string(126, 'y'));
}

TEST_F(ConsoleTest, ReadLineOfCrLfInputTakesLineByLine) {
    in = "C:\\KESBO\r\nRally\r\n";
    // If the LF after a CR counted as its own line end, the second read would be empty.
    EXPECT_EQ(console::ReadLine(), "C:\\KESBO");
    EXPECT_EQ(console::ReadLine(), "Rally");
    EXPECT_EQ(console::ReadLine(), "");
}

TEST_F(ConsoleTest, ReadLineEchoesWhatIsKeptAndEndsTheLine) {
    in = "ab\bc\n";
    console::ReadLine();
    // Erasing on screen takes a backspace, a blank over the character and another backspace.
    EXPECT_EQ(out, "ab\b \bc\r\n");
    EXPECT_EQ(console::WhereY(), 2);
}

TEST_F(ConsoleTest, ReadKeyGivesDosCodes) {
    in = "\x1b[A"
         "\x1bOP"
         "\x1b[21~"
         "\x1b[[A"
         "\x1b[1;5C"
         "\xC2\xA3"
         "\n\x7fq\x1b";
    // An extended key takes two calls, 0 and then its scan code: Up gives 0, 72. The Ctrl modifier
    // in the fifth sequence is dropped, leaving plain Right, 77.
    const int expected[] = {0, 72, 0, 59, 0, 68, 0, 59, 0, 77, 0x9C, 13, 8, 'q', 27, -1};
    for (const int code : expected) EXPECT_EQ(console::ReadKey(), code);
}

TEST_F(ConsoleTest, ALoneEscIsAKeyAndTheKeyAfterItIsKept) {
    in = "\x1b"
         "a"
         "\x1b\x1b"
         "b";
    const int expected[] = {27, 'a', 27, 27, 'b', -1};
    for (const int code : expected) EXPECT_EQ(console::ReadKey(), code);
}

TEST_F(ConsoleTest, ReadKeySkipsWhatHasNoCp437Form) {
    in = "\xE2\x82\xAC"
         "a";
    // All three bytes of the euro sign must be consumed within this one call.
    EXPECT_EQ(console::ReadKey(), 'a');
}

}  // namespace
