// The Code 128 encoder against libzint's modules and against what zbarimg reads.
#include <gtest/gtest.h>
#include <zint.h>

#include <cstring>
#include <string>

#include "common/code128.h"
#include "tests/support/barcode_images.h"
#include "tests/support/temp_dir.h"

namespace {

// Holds code128 against two outside judges and some sums worked out by hand. ZintModules asks zint
// for the same digits and Bars turns both module lists into text, so a mismatch prints as ones and
// zeros. Symbol values are checked on their own, and zbar reads back the pictures drawn from the
// modules. The number below is the last item number tried, counting up from 1.
constexpr int kHighestChecked = 499;

// Zint's modules of row 0 of its Code 128 for `digits`.
std::vector<bool> ZintModules(const std::string& digits) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_CODE128;
    std::vector<bool> modules;
    // Warnings lie below ZINT_ERROR and still give modules; an error leaves the vector empty. The
    // modules are copied out because deleting the symbol frees its data.
    if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(digits.data()),
                        static_cast<int>(digits.size())) < ZINT_ERROR) {
        // Zint packs eight modules to a byte, lowest bit first: module 10 is bit 2 of byte 1.
        for (int x = 0; x < symbol->width; ++x)
            modules.push_back((symbol->encoded_data[0][x >> 3] >> (x & 7)) & 1);
    }
    ZBarcode_Delete(symbol);
    return modules;
}

std::string Bars(const std::vector<bool>& modules) {
    std::string text;
    for (bool bar : modules) text += bar ? '1' : '0';
    return text;
}

TEST(Code128, EveryItemNumberHasZintsModules) {
    for (int n = 1; n <= kHighestChecked; ++n) {
        const std::string digits = std::to_string(n);
        ASSERT_EQ(Bars(code128::Modules(digits)), Bars(ZintModules(digits))) << digits;
    }
}

TEST(Code128, LongerNumbersHaveZintsModules) {
    for (const char* digits : {"1000", "12345", "32767", "65535", "123456789012"}) {
        EXPECT_EQ(Bars(code128::Modules(digits)), Bars(ZintModules(digits))) << digits;
    }
}

TEST(Code128, PairsGoInSetCAndAnOddLastDigitInSetB) {
    using code128::kCodeB, code128::kStartB, code128::kStartC, code128::kStop;
    // The check character: (start + sum of value x position) mod 103.
    EXPECT_EQ(code128::Values("7"), (std::vector<int>{kStartB, 23, (104 + 23) % 103, kStop}));
    EXPECT_EQ(code128::Values("42"), (std::vector<int>{kStartC, 42, (105 + 42) % 103, kStop}));
    EXPECT_EQ(code128::Values("123"),
              (std::vector<int>{kStartB, 17, 18, 19, (104 + 17 + 36 + 57) % 103, kStop}));
    // The odd 5 needs the switch to set B, where a digit's value is its ASCII code less 32: 53 -
    // 32 = 21. The switch counts in the sum too, 100 x 3 = 300, so the check value is 569 mod 103
    // = 54.
    EXPECT_EQ(code128::Values("12345"),
              (std::vector<int>{kStartC, 12, 34, kCodeB, 21, (105 + 12 + 68 + 300 + 84) % 103, kStop}));
}

TEST(Code128, OnlyPlainNumbersAreEncoded) {
    // A leading zero, a sign, a blank and a number of 31 digits are refused, and Modules then
    // gives nothing.
    for (const char* text : {"", "0", "0123", "12a", "-5", " 12", "1234567890123456789012345678901"}) {
        EXPECT_FALSE(code128::Encodable(text)) << text;
        EXPECT_TRUE(code128::Modules(text).empty()) << text;
    }
    EXPECT_TRUE(code128::Encodable("10"));
}

TEST(Code128, ZbarReadsEveryItemNumber) {
    testutil::TempDir dir("kesbo-code128");
    std::vector<std::string> images;
    for (int n = 1; n <= kHighestChecked; ++n) {
        images.push_back(dir.file(std::to_string(n) + ".pbm"));
        ASSERT_TRUE(testutil::WritePbm(images.back(),
                                       testutil::ModulesBitmap(code128::Modules(std::to_string(n)), 2, 40)));
    }
    const auto read = testutil::ZbarRead(images);
    for (int n = 1; n <= kHighestChecked; ++n) {
        const auto found = read.find(images[static_cast<std::size_t>(n - 1)]);
        ASSERT_NE(found, read.end()) << "nothing read in the image of " << n;
        EXPECT_EQ(found->second, std::to_string(n));
    }
}

}  // namespace
