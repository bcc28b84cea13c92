#include "dist/dos_text.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    // Literals are split after a hex escape because \x takes in each hex digit that follows:
    // "\x9C10" would be read as one escape.
    std::string utf8;
    std::string dos;
};

TEST(DosText, ConvertsLineEndsAndCharacters) {
    const Case cases[] = {
        {"LF becomes CR LF", "one\ntwo\n", "one\r\ntwo\r\n"},
        {"CR LF stays", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"a last line without its end gets one", "one\ntwo", "one\r\ntwo\r\n"},
        {"empty lines are kept", "\n\nx\n", "\r\n\r\nx\r\n"},
        {"the pound sign is byte 0x9C",
         "\xC2\xA3"
         "10\n",
         "\x9C"
         "10\r\n"},
        {"box drawing and shades", "\xE2\x95\x90\xE2\x96\x92\n", "\xCD\xB1\r\n"},
        {"an empty text stays empty", "", ""},
    };
    for (const Case& c : cases) {
        const DosTextResult r = ToDosText(c.utf8);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
        EXPECT_EQ(r.text, c.dos) << c.what;
    }
}

TEST(DosText, RefusesWhatWouldNotPrintAsWritten) {
    const Case cases[] = {
        {"a character code page 437 lacks (euro sign)",
         "ok\nprice \xE2\x82\xAC"
         "5\n",
         "line 2"},
        {"bytes that are not UTF-8",
         "\x9C"
         "10\n",
         "line 1"},
        {"a tab", "a\tb\n", "line 1"},
        {"a lone CR", "one\rtwo\n", "line 1"},
        {"a form feed", "x\n\f\n", "line 2"},
    };
    for (const Case& c : cases) {
        const DosTextResult r = ToDosText(c.utf8);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_NE(r.error.find(c.dos), std::string::npos) << c.what << ": " << r.error;
    }
}

}  // namespace
