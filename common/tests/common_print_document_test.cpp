// A document's lines for a plain text printer, and lines laid out to a narrower width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/print_document.h"

namespace {

// Checks what a plain text printer gets from a PrintDocument built element by element, and how
// WrappedLines breaks a text to a width. An empty text line stays as an empty line, while the
// barcode leaves no line at all.
TEST(TextPrinterLines, TearAndRuleAreEightyDashesTheBarcodeIsLeftOutTheEndIsTheFormFeed) {
    PrintDocument d;
    d.Line("Item Number :7");
    d.Barcode("7");
    d.Rule();
    d.Tear();
    d.Line("");
    d.End();
    const std::string dashes(80, '-');
    EXPECT_EQ(TextPrinterLines(d, true),
              (std::vector<std::string>{"Item Number :7", dashes, dashes, "", "\x0C"}));
    EXPECT_EQ(TextPrinterLines(d, false), (std::vector<std::string>{"Item Number :7", dashes, dashes, ""}));
}

TEST(WrappedLines, BreakAtBlanksAndOnlyInsideAWordLongerThanTheWidth) {
    // " Item Number" is exactly 12 characters with its leading blank, so it fits and only "12"
    // moves on. "Price: \x9C" is split from "150" because a hex escape would otherwise take in the
    // digits after it.
    struct Case {
        const char* text;
        std::size_t width;
        std::vector<std::string> lines;
    } const cases[] = {
        {"", 10, {""}},
        {"   ", 10, {""}},
        {"short", 10, {"short"}},
        {"exactly ten", 11, {"exactly ten"}},
        {"one two three four", 9, {"one two", "three", "four"}},
        {"one   two", 4, {"one", "two"}},
        {" Item Number 12", 12, {" Item Number", "12"}},
        {"abcdefghijklmnop", 5, {"abcde", "fghij", "klmno", "p"}},
        {"ab abcdefghij", 5, {"ab", "abcde", "fghij"}},
        {"Price: \x9C"
         "150 trailing   ",
         12,
         {"Price: \x9C"
          "150",
          "trailing"}},
    };
    for (const Case& c : cases) EXPECT_EQ(WrappedLines(c.text, c.width), c.lines) << '"' << c.text << '"';
}

}  // namespace
