// Which items are one owner's: callsign and name, letter case and the blanks around them set aside.
#include "items/owner_rule.h"

#include <gtest/gtest.h>

namespace {

struct OwnerCase {
    const char* name;
    const char* callsignA;
    const char* nameA;
    const char* callsignB;
    const char* nameB;
    bool same;
};

void PrintTo(const OwnerCase& c, std::ostream* out) { *out << c.name; }

class OwnerRuleTest : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(OwnerRuleTest, OneOwnerOrTwo) {
    const OwnerCase& c = GetParam();
    ItemRecord a;
    a.OwnerCallsign = c.callsignA;
    a.OwnerName = c.nameA;
    ItemRecord b;
    b.OwnerCallsign = c.callsignB;
    b.OwnerName = c.nameB;
    EXPECT_EQ(SameOwner(a, b), c.same);
    EXPECT_EQ(OwnerKeyOf(a) == OwnerKeyOf(c.callsignB, c.nameB), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnerRuleTest,
    ::testing::Values(OwnerCase{"Exact", "G3ABC", "Ann Lee", "G3ABC", "Ann Lee", true},
                      OwnerCase{"LetterCase", "G3ABC", "Ann Lee", "g3abc", "ANN LEE", true},
                      OwnerCase{"BlanksAround", " G3ABC\t", "Ann Lee ", "G3ABC", "  Ann Lee", true},
                      OwnerCase{"BlanksInsideCount", "G3ABC", "Ann Lee", "G3ABC", "Ann  Lee", false},
                      OwnerCase{"OtherCallsign", "G3ABC", "Ann Lee", "G3ABD", "Ann Lee", false},
                      OwnerCase{"OtherName", "G3ABC", "Ann Lee", "G3ABC", "Bob Lee", false},
                      OwnerCase{"NoCallsignEither", "", "Ann Lee", " ", "ann lee", true},
                      OwnerCase{"CallsignOnlyOnOne", "G3ABC", "Ann Lee", "", "Ann Lee", false},
                      // Code page 437 letters above 127 are compared as typed.
                      OwnerCase{"AccentedLettersAsTyped", "", "J\x82r\x93me", "", "J\x90R\x99ME", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OwnerKeyTest, CallsignFirstThenName) {
    // The key orders owners by callsign before name, so one callsign's owners stand together.
    EXPECT_LT(OwnerKeyOf("G1AAA", "Zoe"), OwnerKeyOf("G2AAA", "Adam"));
    EXPECT_EQ(OwnerKeyOf(" G1aaa ", " Zoe ").callsign, "g1aaa");
    EXPECT_EQ(OwnerKeyOf(" G1aaa ", " Zoe ").name, "zoe");
}

}  // namespace
