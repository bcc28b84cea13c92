// A running till's place on the register: held in the item directory it works in, moved when
// its item file path changes, and given up with its process. WIPER's side is another process.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "items/till_presence.h"
#include "platform/os/file_lock.h"
#include "platform/os/tests/other_process.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testutil::OtherProcess;

// What WIPER would find in `dir`, asked from another process: "alone" or "busy".
std::string WiperFinds(const std::string& dir) {
    OtherProcess wiper([dir](const auto& report) {
        os::FileLock presence;
        os::FileLock operations;
        report(LockOutTheTills(dir, presence, operations) == os::LockResult::Locked ? "alone" : "busy");
    });
    return wiper.NextLine();
}

TEST(TillPresence, FollowsTheItemFilePathAndGoesWithTheTill) {
    testutil::TempDir first;
    testutil::TempDir second;
    OtherProcess till([a = first.path()](const auto& report) {
        HoldTillPresence(a);
        report("in the first");
        HoldTillPresence(a);  // the same directory: held as it is
        report("still in the first");
        testutil::StayUntilKilled();
    });
    ASSERT_EQ(till.NextLine(), "in the first");
    ASSERT_EQ(till.NextLine(), "still in the first");
    EXPECT_EQ(WiperFinds(first.path()), "busy");
    EXPECT_EQ(WiperFinds(second.path()), "alone");
    EXPECT_EQ(LockOutMessage(os::LockResult::Busy), "A till is still running on this register");
}

TEST(TillPresence, ANewItemFilePathTakesThePlaceAlong) {
    testutil::TempDir first;
    testutil::TempDir second;
    OtherProcess till([a = first.path(), b = second.path()](const auto& report) {
        HoldTillPresence(a);
        HoldTillPresence(b);
        report("moved");
        testutil::StayUntilKilled();
    });
    ASSERT_EQ(till.NextLine(), "moved");
    EXPECT_EQ(WiperFinds(first.path()), "alone");
    EXPECT_EQ(WiperFinds(second.path()), "busy");
    till.Kill();
    EXPECT_EQ(WiperFinds(second.path()), "alone");
}

}  // namespace
