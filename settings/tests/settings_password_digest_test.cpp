// The stored digest is compared whole: a form that differs from the right one in any single
// digit of its 64, the last ones as much as the first, never lets the password through.
#include <gtest/gtest.h>

#include <string>

#include "settings/password.h"

namespace {

constexpr const char* kPassword = "Topsail";
// 16 salt bytes and their hexadecimal form; the fewest iterations a stored form may have keeps the
// 64 checks quick.
constexpr const char* kSaltBytes = "0123456789abcdef";
constexpr const char* kSaltHex = "30313233343536373839616263646566";

std::string FormWith(const std::string& digest) {
    return std::string("PBKDF2-SHA256:1000:") + kSaltHex + ":" + digest;
}

TEST(StoredDigest, AnyDigitChangedAnywhereMatchesNothing) {
    const std::string digest = Pbkdf2Sha256Hex(kPassword, kSaltBytes, 1000);
    ASSERT_EQ(digest.size(), 64u);
    ASSERT_TRUE(CheckPassword(FormWith(digest), kPassword));
    for (std::size_t at = 0; at < digest.size(); ++at) {
        std::string changed = digest;
        changed[at] = changed[at] == '0' ? '1' : '0';
        EXPECT_FALSE(CheckPassword(FormWith(changed), kPassword)) << "digit " << at << " changed";
    }
}

// The second half alone: forms equal in the first 16 bytes of the digest and different in the
// rest, as a check of half the digest would take for the same.
TEST(StoredDigest, TheSecondHalfCountsAsMuchAsTheFirst) {
    const std::string digest = Pbkdf2Sha256Hex(kPassword, kSaltBytes, 1000);
    const std::string secondHalfZero = digest.substr(0, 32) + std::string(32, '0');
    std::string secondHalfOther = digest;
    for (std::size_t at = 32; at < 64; ++at) secondHalfOther[at] = secondHalfOther[at] == 'f' ? '0' : 'f';
    EXPECT_FALSE(CheckPassword(FormWith(secondHalfZero), kPassword));
    EXPECT_FALSE(CheckPassword(FormWith(secondHalfOther), kPassword));
    EXPECT_TRUE(CheckPassword(FormWith(digest), kPassword));
}

}  // namespace
