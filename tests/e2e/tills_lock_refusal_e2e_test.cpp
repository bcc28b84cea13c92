// The real program over a KESBO.LCK that cannot be a lock, with two users of one stall
// directory: another user has put a directory, a dangling link or a link to the operator's own
// file in its place, or it is another user's file at mode 0444. New Item, Item Sold and Item
// Reclaimed are each refused with a message that names the file and why; nothing is written,
// no money is booked, and the linked file keeps its mode.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAccounts = "0\r\n0\r\n";
constexpr const char* kAsNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

enum class Kind { Directory, DanglingLink, LinkToTheOperatorsFile, ReadOnlyOfAnotherUser };

struct Case {
    const char* name;
    Kind kind;
    const char* lastWordOfWhy;  // the message may wrap anywhere before it
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class LockRefusalE2E : public testing::TestWithParam<Case> {
protected:
    LockRefusalE2E() {
        // One directory for the settings and the item files, every user of the stall may write.
        ::chmod(dir_.path().c_str(), 0777);
        ::chmod(own_.path().c_str(), 0777);  // the printer file is made there by either user
        Put("KESBO.CFG", "G3ABC\r\nDayton\r\nC:\r\nsecret\r\n1\r\n10\r\n0.5\r\n10\r\n");
        Put("PRINTER.CFG", "0\r\n0\r\n");
        Put("ACCOUNTS.KES", kAccounts);
        Put("ITEM1.INF",
            "Bring and Buy at Dayton\r\nITEM NUMBER1\r\nOwner\r\n\r\n\r\n\r\nReceiver\r\n20\r\n15\r\n0\r\n");
    }
    void Put(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(e2e::WriteBytes(dir_.file(name), bytes));
        ::chmod(dir_.file(name).c_str(), 0666);
    }
    std::string Lock() const { return dir_.file("KESBO.LCK"); }
    std::string Victim() const { return own_.file("private.txt"); }

    // Made the case's way; links by the other user, "nobody".
    bool Arrange(Kind kind) {
        switch (kind) {
            case Kind::Directory: return fs::create_directory(Lock());
            case Kind::DanglingLink:
                return std::system(
                           (std::string(kAsNobody) + "ln -s '" + own_.file("gone") + "' '" + Lock() + "'")
                               .c_str()) == 0;
            case Kind::LinkToTheOperatorsFile:
                if (!e2e::WriteBytes(Victim(), "the operator's own\n") ||
                    ::chmod(Victim().c_str(), 0600) != 0)
                    return false;
                return std::system(
                           (std::string(kAsNobody) + "ln -s '" + Victim() + "' '" + Lock() + "'").c_str()) ==
                       0;
            case Kind::ReadOnlyOfAnotherUser:
                return e2e::WriteBytes(Lock(), "") && ::chmod(Lock().c_str(), 0444) == 0;
        }
        return false;
    }
    std::vector<std::string> Entries() const { return testutil::Entries(dir_.path()); }

    e2e::TempDir dir_{"kesbo-lock-refusal"};
    e2e::TempDir own_{"kesbo-operator"};  // the operator's own files, elsewhere
};

TEST_P(LockRefusalE2E, EveryOperationIsRefusedNamingTheFileAndNothingIsWritten) {
    const Case& c = GetParam();
    ASSERT_TRUE(Arrange(c.kind));
    const auto before = Entries();

    // The operator is root; over another user's read-only file the till runs as that other
    // user's neighbour, "nobody", who may not write it.
    const std::string as = c.kind == Kind::ReadOnlyOfAnotherUser ? kAsNobody : "";
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start("exec " + as + "'" KESBO_BINARY "'", dir_.path(),
                           {{"KESBO_PRINTER", own_.file("lpt1.txt")}, {"TZ", "UTC"}}));
    ASSERT_TRUE(shell_e2e::CloseAbout(tmux));

    const auto expectRefusal = [&](const std::string& operation) {
        SCOPED_TRACE(operation);
        EXPECT_TRUE(tmux.waitForText("Cannot lock the item files:")) << tmux.screen();
        EXPECT_TRUE(tmux.waitForText("C:\\KESBO.LCK")) << tmux.screen();
        EXPECT_TRUE(tmux.waitForText(c.lastWordOfWhy)) << tmux.screen();
        EXPECT_TRUE(tmux.sendKeys("Enter"));
        EXPECT_TRUE(tmux.waitForTextGone("Cannot lock the item files:"));
    };

    ASSERT_TRUE(tmux.sendKeys("M-F1"));
    ASSERT_TRUE(tmux.waitForText(" Item [2] "));
    ASSERT_TRUE(tmux.sendKeys("Tab"));
    ASSERT_TRUE(tmux.sendText("New Owner"));
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    expectRefusal("New Item");

    ASSERT_TRUE(tmux.sendKeys("M-F2"));
    ASSERT_TRUE(tmux.waitForText(" Sold Item "));
    for (const std::string text : {"1", "A Buyer", "0700 900", "Low Rd", "50"}) {
        ASSERT_TRUE(tmux.sendKeys("Tab"));
        ASSERT_TRUE(tmux.sendText(text));
    }
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    expectRefusal("Item Sold");

    ASSERT_TRUE(tmux.sendKeys("M-F3"));
    ASSERT_TRUE(tmux.waitForText(" Reclaim Item "));
    ASSERT_TRUE(tmux.sendText("1"));
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    expectRefusal("Item Reclaimed");

    ASSERT_TRUE(shell_e2e::ExitWithZero(tmux));
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(e2e::ReadFileBytes(dir_.file("ACCOUNTS.KES")), kAccounts);
    EXPECT_FALSE(e2e::ReadFileBytes(own_.file("lpt1.txt")).has_value()) << "no ticket";
    if (c.kind == Kind::LinkToTheOperatorsFile) {
        struct stat info {};
        ASSERT_EQ(::stat(Victim().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        EXPECT_EQ(e2e::ReadFileBytes(Victim()), "the operator's own\n");
    }
    if (c.kind == Kind::ReadOnlyOfAnotherUser) {
        struct stat info {};
        ASSERT_EQ(::stat(Lock().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0444u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LockRefusalE2E,
    testing::Values(Case{"ADirectory", Kind::Directory, "directory"},
                    Case{"ADanglingLink", Kind::DanglingLink, "link"},
                    Case{"ALinkToTheOperatorsFile", Kind::LinkToTheOperatorsFile, "link"},
                    Case{"ReadOnlyOfAnotherUser", Kind::ReadOnlyOfAnotherUser, "user"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
