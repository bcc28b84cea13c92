/*
 * Checks where DefaultPassword() takes its value from, the environment before the build setting,
 * and in which encoding it comes back.
 */
#include <gtest/gtest.h>

#include "settings/default_password.h"
#include "tests/support/temp_dir.h"

namespace {

using testutil::ScopedEnv;

TEST(DefaultPassword, ComesFromTheBuildSettingWithoutTheEnvironment) {
    ScopedEnv unset("KESBO_DEFAULT_PASSWORD", nullptr);
    EXPECT_EQ(DefaultPassword(), KESBO_BUILD_DEFAULT_PASSWORD);
}

TEST(DefaultPassword, TheEnvironmentWins) {
    ScopedEnv set("KESBO_DEFAULT_PASSWORD", "Mast Head");
    EXPECT_EQ(DefaultPassword(), "Mast Head");
}

TEST(DefaultPassword, AnEmptyEnvironmentValueIsAnEmptyPassword) {
    ScopedEnv set("KESBO_DEFAULT_PASSWORD", "");
    EXPECT_EQ(DefaultPassword(), "");
}

TEST(DefaultPassword, IsInCodePage437LikeATypedPassword) {
    ScopedEnv pound("KESBO_DEFAULT_PASSWORD",
                    "\xC2\xA3"
                    "5");  // "£5" in UTF-8
    // The UTF-8 bytes C2 A3 become the single byte 9C, the pound sign in code page 437. The
    // literals are split because a hex escape would otherwise swallow the 5 as a further digit.
    EXPECT_EQ(DefaultPassword(),
              "\x9C"
              "5");
    ScopedEnv raw("KESBO_DEFAULT_PASSWORD", "\xFF");  // not UTF-8: taken byte for byte
    EXPECT_EQ(DefaultPassword(), "\xFF");
}

}  // namespace
