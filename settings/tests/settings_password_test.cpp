/*
 * Follows a password from plain text to the stored form "PBKDF2-SHA256:count:salt:digest" and back
 * to a yes or no at the check. StorePassword makes a form, IsStoredForm judges its shape alone,
 * and CheckPassword goes by the count and salt written in the form. EnsureStoredPassword and
 * CheckAndRenewPassword then apply these to the Password field of a TConfig. Some tests use fixed
 * digests, because a mistake shared by the making and the checking of a form would cancel out in a
 * round trip.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings/config.h"
#include "settings/password.h"

namespace {

// PBKDF2-HMAC-SHA-256 of "password" with the salt "salt", 32 bytes: the published vectors.
TEST(Pbkdf2Sha256, GivesThePublishedTestVectors) {
    struct Vector {
        int iterations;
        const char* digest;
    };
    // One iteration is a single HMAC pass, two add the first chained pass and its XOR, and 4096
    // runs the loop at length, so a loop that is one pass off fails here.
    for (const Vector& v :
         {Vector{1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
          Vector{2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
          Vector{4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"}}) {
        EXPECT_EQ(Pbkdf2Sha256Hex("password", "salt", v.iterations), v.digest) << v.iterations;
    }
}

// Stored forms made by another implementation (Python's hashlib) with a fixed salt.
constexpr const char* kSalt = "000102030405060708090a0b0c0d0e0f";

TEST(CheckPassword, AcceptsStoredFormsMadeElsewhere) {
    struct Case {
        std::string password;
        int iterations;
        const char* digest;
    };
    // The cases differ in kind: a plain word, an empty password, and one with a byte above 7F at
    // the uneven count 1003, which a check with 1000 built in would refuse.
    for (const Case& c :
         {Case{"TOPSAIL", 1000, "23e8f9eb49e6c82d6e09b26bf8716b2adf732841d7afa9b1e6bca213cec2751e"},
          Case{"", 1000, "c5b301b1fd61bced63f00642a2304ec674519fbd7cd83c4bc83dafe1743f9855"},
          Case{"\x9C"
               "5 a",
               1003, "fd9f6550e93a1756add34e9d05c083ba06ad5931fdae895bd94f4cf628c2bede"}}) {
        const std::string stored =
            "PBKDF2-SHA256:" + std::to_string(c.iterations) + ":" + kSalt + ":" + c.digest;
        EXPECT_TRUE(IsStoredForm(stored)) << stored;
        EXPECT_TRUE(CheckPassword(stored, c.password)) << stored;
        EXPECT_FALSE(CheckPassword(stored, c.password + "x")) << stored;
    }
}

// The count is the form's own. A low one (an older file, a hand-made form) is only weaker and
// is checked as read; one above 10,000,000 is a damaged form: it keeps its shape (so it is not
// taken for a plain password) but matches nothing, even with the right digest for that count,
// and the refusal costs no derivation (a count of 999999999 would take minutes). Every digest
// below is the right one for its count, made by Python's hashlib.
TEST(CheckPassword, TheFormsCountIsUsedUpToTenMillion) {
    struct Case {
        std::string password;
        const char* iterations;
        const char* digest;
        bool matches;
    };
    for (const Case& c :
         {Case{"", "1", "c6b7413bebb763bda962e5d94e24327e07d4daa9e97c14ea4126ba4b7ccb0d16", true},
          Case{"\x9C"
               "5 a",
               "3", "b0cef07a19cc383570bcb13a7a95e6f4414e6c9093726834c1351835311d88d3", true},
          Case{"TOPSAIL", "999", "7771522b71aa37a97aad7d4a4558526fe2d6c3fc95d18ab81e3b1497ffc83305", true},
          Case{"TOPSAIL", "10000001", "2b387e5eb41782dbb065f61e6f84e29f34fc0c742a7269e524b4941a599d9066",
               false},
          Case{"TOPSAIL", "999999999", "23e8f9eb49e6c82d6e09b26bf8716b2adf732841d7afa9b1e6bca213cec2751e",
               false}}) {
        const std::string stored =
            std::string("PBKDF2-SHA256:") + c.iterations + ":" + kSalt + ":" + c.digest;
        EXPECT_TRUE(IsStoredForm(stored)) << stored;
        EXPECT_EQ(CheckPassword(stored, c.password), c.matches) << stored;
        EXPECT_FALSE(CheckPassword(stored, c.password + "x")) << stored;
        TConfig config;
        config.Password = stored;
        // If the shape test refused a count for its size, this call would hash the whole line as
        // if it were a password, and the text of the damaged form would then open the program.
        EnsureStoredPassword(config);
        EXPECT_EQ(config.Password, stored) << "a stored form is not a plain password";
    }
}

// A prompt that took the right password makes a weak form anew at today's count; a wrong
// password, a form at today's count or above, and a damaged one stay as they are.
TEST(CheckAndRenewPassword, MakesAWeakFormAnewOnceThePasswordIsRight) {
    const std::string weak = std::string("PBKDF2-SHA256:999:") + kSalt +
                             ":7771522b71aa37a97aad7d4a4558526fe2d6c3fc95d18ab81e3b1497ffc83305";
    TConfig config;
    config.Password = weak;
    // The wrong password has to be tried while the form is still weak: after a renewal an
    // unchanged text would no longer show that a refusal leaves the form alone.
    EXPECT_FALSE(CheckAndRenewPassword(config, "topsail"));
    EXPECT_EQ(config.Password, weak);
    EXPECT_TRUE(CheckAndRenewPassword(config, "TOPSAIL"));
    // The first 21 characters are the 14 of "PBKDF2-SHA256:", the six digits of the count and a
    // colon.
    EXPECT_EQ(config.Password.substr(0, 21), "PBKDF2-SHA256:100000:");
    EXPECT_TRUE(CheckPassword(config, "TOPSAIL"));
    EXPECT_FALSE(CheckPassword(config, "topsail"));

    // A form made again by StorePassword would carry another salt, so an equal text shows that
    // nothing was rewritten.
    const std::string today = config.Password;
    EXPECT_TRUE(CheckAndRenewPassword(config, "TOPSAIL"));
    EXPECT_EQ(config.Password, today) << "a form at today's count is kept";

    const std::string damaged = std::string("PBKDF2-SHA256:10000001:") + kSalt +
                                ":2b387e5eb41782dbb065f61e6f84e29f34fc0c742a7269e524b4941a599d9066";
    config.Password = damaged;
    // Renewal depends on a successful check, and a count above the limit fails that check first.
    EXPECT_FALSE(CheckAndRenewPassword(config, "TOPSAIL"));
    EXPECT_EQ(config.Password, damaged);
}

TEST(StorePassword, MakesTheStoredShapeWithAFreshSaltEachTime) {
    const std::string first = StorePassword("TOPSAIL");
    const std::string second = StorePassword("TOPSAIL");
    // 118 is 21 for the name and count with their colons, 32 for the salt, one colon and 64 for
    // the digest.
    EXPECT_EQ(first.size(), 118u);
    EXPECT_EQ(first.substr(0, 21), "PBKDF2-SHA256:100000:");
    EXPECT_TRUE(IsStoredForm(first));
    EXPECT_NE(first, second);
    // The salt starts at offset 21. It is compared by itself because the password and count are
    // the same in both forms, so it is the salt that must make them differ.
    EXPECT_NE(first.substr(21, 32), second.substr(21, 32));
    EXPECT_TRUE(CheckPassword(first, "TOPSAIL"));
    EXPECT_TRUE(CheckPassword(second, "TOPSAIL"));
}

TEST(CheckPassword, TakesThePasswordExactlyAsTyped) {
    const std::string stored = StorePassword("Top Sail");
    EXPECT_TRUE(CheckPassword(stored, "Top Sail"));
    // Each near miss stands for a kind of tidying that the check must not do: folding case,
    // trimming either end, merging inner spaces or overlooking a missing last letter.
    for (const char* other : {"top sail", "TOP SAIL", "Top Sail ", " Top Sail", "Top  Sail", "Top Sai", ""}) {
        EXPECT_FALSE(CheckPassword(stored, other)) << '"' << other << '"';
    }
}

TEST(CheckPassword, AnEmptyPasswordIsAPassword) {
    const std::string stored = StorePassword("");
    EXPECT_TRUE(IsStoredForm(stored));
    EXPECT_TRUE(CheckPassword(stored, ""));
    EXPECT_FALSE(CheckPassword(stored, " "));
}

TEST(CheckPassword, LongAndCodePage437PasswordsWork) {
    // 128 bytes exceed the 64-byte block of SHA-256, so HMAC hashes the key down first, a path
    // that short passwords don't take. The shorter try has 127 of the same byte and differs in
    // length alone.
    const std::string longest(128, '\x9C');
    const std::string stored = StorePassword(longest);
    EXPECT_TRUE(CheckPassword(stored, longest));
    EXPECT_FALSE(CheckPassword(stored, longest.substr(1)));
    TConfig config;
    config.Password = stored;
    EXPECT_TRUE(CheckPassword(config, longest));
}

TEST(CheckPassword, AStoredTextOfAnyOtherShapeMatchesNothing) {
    // Plain text does not match even itself, so a configuration has to pass through
    // EnsureStoredPassword before its password can be checked.
    EXPECT_FALSE(CheckPassword("TOPSAIL", "TOPSAIL"));
    EXPECT_FALSE(CheckPassword("", ""));
    TConfig config;
    config.Password = "";
    EXPECT_FALSE(CheckPassword(config, ""));
}

TEST(IsStoredForm, WantsExactlyTheStoredShape) {
    const std::string salt = kSalt;
    const std::string digest = "23e8f9eb49e6c82d6e09b26bf8716b2adf732841d7afa9b1e6bca213cec2751e";
    const std::string good = "PBKDF2-SHA256:1000:" + salt + ":" + digest;
    ASSERT_TRUE(IsStoredForm(good));
    // Shape and use have different limits: 999999999 has the right shape although CheckPassword
    // refuses that count, while 1000000000 in the list below fails on shape already. A leading
    // zero is allowed, a count of zero is not.
    EXPECT_TRUE(IsStoredForm("PBKDF2-SHA256:999999999:" + salt + ":" + digest));
    EXPECT_TRUE(IsStoredForm("PBKDF2-SHA256:01:" + salt + ":" + digest));
    // The signs and the space before the count are there because a lenient number parser such as
    // strtol would accept them. Salt and digest are tried one digit short and one too long, the
    // salt also in capitals, and the colons on either side of the salt are left out in turn.
    const std::string bad[] = {
        "pbkdf2-sha256:1000:" + salt + ":" + digest,
        "PBKDF2-SHA1:1000:" + salt + ":" + digest,
        "PBKDF2-SHA256:0:" + salt + ":" + digest,
        "PBKDF2-SHA256:1000000000:" + salt + ":" + digest,
        "PBKDF2-SHA256::" + salt + ":" + digest,
        "PBKDF2-SHA256:-1:" + salt + ":" + digest,
        "PBKDF2-SHA256:+1:" + salt + ":" + digest,
        "PBKDF2-SHA256: 1:" + salt + ":" + digest,
        "PBKDF2-SHA256:1000:" + salt.substr(1) + ":" + digest,
        "PBKDF2-SHA256:1000:" + salt + "0:" + digest,
        "PBKDF2-SHA256:1000:" + salt + ":" + digest.substr(1),
        "PBKDF2-SHA256:1000:" + salt + ":" + digest + "0",
        "PBKDF2-SHA256:1000:" + salt + ":" + digest + " ",
        "PBKDF2-SHA256:1000:000102030405060708090A0B0C0D0E0F:" + digest,
        "PBKDF2-SHA256:1000:" + salt + ":" + "g" + digest.substr(1),
        "PBKDF2-SHA256:1000:" + salt + digest,
        "PBKDF2-SHA256:1000" + salt + ":" + digest,
        "PBKDF2-SHA256",
        "PBKDF2-SHA256:",
        "",
    };
    for (const auto& text : bad) {
        EXPECT_FALSE(IsStoredForm(text)) << text;
        EXPECT_FALSE(CheckPassword(text, "TOPSAIL")) << text;
    }
}

TEST(EnsureStoredPassword, ReplacesAPlainPasswordByItsStoredForm) {
    TConfig config;
    config.Password = "Old Secret";
    EnsureStoredPassword(config);
    EXPECT_TRUE(IsStoredForm(config.Password));
    EXPECT_TRUE(CheckPassword(config, "Old Secret"));

    // Were the form hashed a second time, "Old Secret" would stop working, so repeated calls must
    // change nothing.
    const std::string stored = config.Password;
    EnsureStoredPassword(config);
    EXPECT_EQ(config.Password, stored);  // a stored form is used as read

    // An empty field counts as a plain password too. Left empty it would match nothing, not even
    // an empty entry.
    config.Password = "";
    EnsureStoredPassword(config);
    EXPECT_TRUE(CheckPassword(config, ""));
}

}  // namespace
