// Files the user running the program may not write, in the real program run as the ordinary
// user "nobody" (setpriv) in a directory everyone may write: the rename that replaces a file
// needs only the directory, yet no such file is ever replaced. Each writer gives its own
// "Cannot create ..." message, and the file stays byte for byte, mode and owner, as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// The same number stands as text in the setpriv command below, and the two must agree. The test
// hands files to this user and to uid 0 with chown, so it has to run with the right to change
// owners.
constexpr uid_t kNobody = 65534;

// Ten CR LF lines in which only the item number varies. The seventh, FT-101, is the text the
// EditItem case waits for and then changes.
std::string ItemFile(const std::string& n) {
    return "Bring and Buy at Dayton\r\nITEM NUMBER" + n +
           " Time: 9:00:00 a.m.\r\nJ. Smith\r\n12 High St\r\n01234\r\nG4XYZ\r\nFT-101\r\n150\r\n120\r\n0\r\n";
}

// Key sequences shared by the cases. It borrows the session, which must outlive it, and hands back
// the first step that failed, so the test's assertion shows that step's own message.
struct Keys {
    e2e::TmuxSession& tmux;
    ::testing::AssertionResult Open(const std::string& key, const std::string& title) {
        if (auto sent = tmux.sendKeys(key); !sent) return sent;
        return tmux.waitForText(title);
    }
    ::testing::AssertionResult Fields(const std::vector<std::string>& texts) {
        // Tab comes before every text, so the field that has the focus when the dialog opens is
        // left alone: {"secret"} goes into the second field. An empty text passes over its field
        // without typing.
        for (const auto& text : texts) {
            if (auto tab = tmux.sendKeys("Tab"); !tab) return tab;
            if (text.empty()) continue;
            if (auto typed = tmux.sendText(text); !typed) return typed;
        }
        return ::testing::AssertionSuccess();
    }
};

struct Case {
    const char* name;
    const char* file;     // the file the user may not write
    bool othersFile;      // owned by root at 0644; else the user's own at 0444
    const char* message;  // the writer's own words
    std::function<::testing::AssertionResult(Keys&)> run;  // up to the operation's last key
};

// KESBO.CFG and ACCOUNTS.KES each occur under both kinds of refusal, root's file and the user's
// own read-only one. The wording of a message, down to its capitals, tells writers of the same
// file apart, as with "Cannot create file KESBO.CFG" and "Cannot Create KESBO.CFG".
const Case kCases[] = {
    {"Configure", "KESBO.CFG", false, "Cannot create file KESBO.CFG",
     [](Keys& k) {
         if (auto open = k.Open("M-f", " Configure KESBO "); !open) return open;
         return k.tmux.sendKeys("Enter");
     }},
    {"Password", "KESBO.CFG", true, "Cannot create password file",
     [](Keys& k) {
         if (auto open = k.Open("M-p", " Configure Password "); !open) return open;
         if (auto typed = k.Fields({"secret", "Mast 2"}); !typed) return typed;
         return k.tmux.sendKeys("Enter");
     }},
    {"Exit", "KESBO.CFG", false, "Cannot Create KESBO.CFG", [](Keys& k) { return k.tmux.sendKeys("M-x"); }},
    {"Printer", "PRINTER.CFG", true, "Cannot create file PRINTER.CFG",
     [](Keys& k) {
         if (auto open = k.Open("M-r", " Configure Printer "); !open) return open;
         if (auto hot = k.tmux.sendKeys("M-m"); !hot) return hot;
         if (auto typed = k.tmux.sendText("3"); !typed) return typed;
         return k.tmux.sendKeys("Enter");
     }},
    {"NewItem", "ACCOUNTS.KES", false, "Cannot create ACCOUNTS.KES",
     [](Keys& k) {
         // ITEM1.INF and ITEM2.INF are already in the directory, so the new item is number 3.
         if (auto open = k.Open("M-F1", " Item [3] "); !open) return open;
         return k.tmux.sendKeys("Enter");
     }},
    {"ItemSold", "ACCOUNTS.KES", true, "Cannot create ACCOUNTS.KES",
     [](Keys& k) {
         if (auto open = k.Open("M-F2", " Sold Item "); !open) return open;
         if (auto typed = k.Fields({"2", "A. Buyer", "0700 900", "3 Low Road", "20"}); !typed) return typed;
         return k.tmux.sendKeys("Enter");
     }},
    {"ResetAccounts", "ACCOUNTS.KES", false, "Cannot create file ACCOUNTS.KES",
     [](Keys& k) {
         if (auto open = k.Open("M-z", " Reset Accounts "); !open) return open;
         if (auto typed = k.Fields({"secret"}); !typed) return typed;
         return k.tmux.sendKeys("Enter");
     }},
    {"EditItem", "ITEM1.INF", true, "DISK ERROR: Cannot create file ITEM1.INF",
     [](Keys& k) {
         if (auto open = k.Open("M-F4", " Edit Item "); !open) return open;
         if (auto typed = k.Fields({"1", "secret"}); !typed) return typed;
         if (auto sent = k.tmux.sendKeys("Enter"); !sent) return sent;
         // The first Enter only opens the record. Waiting for its text keeps the next keys from
         // reaching the earlier dialog.
         if (auto shown = k.tmux.waitForText("FT-101"); !shown) return shown;
         if (auto hot = k.tmux.sendKeys("M-d"); !hot) return hot;
         if (auto typed = k.tmux.sendText("FT-101 with mic"); !typed) return typed;
         // The full new text must be on the screen before the last Enter, so that the refused save
         // is one with a real change in it.
         if (auto shown = k.tmux.waitForText("FT-101 with mic"); !shown) return shown;
         return k.tmux.sendKeys("Enter");
     }},
};

class ReadOnlyFile : public testing::TestWithParam<Case> {};

TEST_P(ReadOnlyFile, IsNeverReplacedAndItsWriterSaysSo) {
    const Case& c = GetParam();
    e2e::TempDir dir;
    // With the directory open to everyone, a rename over the file would succeed. A refusal can
    // then come only from the file's own permissions, which is what the test is about.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_TRUE(e2e::WriteBytes(dir.file("KESBO.CFG"),
                                "G3ABC\r\nDayton\r\nC:\r\nsecret\r\n0\r\n10\r\n0.5\r\n10\r\n"));
    ASSERT_TRUE(e2e::WriteBytes(dir.file("PRINTER.CFG"), "0\r\n0\r\n"));
    ASSERT_TRUE(e2e::WriteBytes(dir.file("ACCOUNTS.KES"), " 1.0000000000E+00\r\n 5.0000000000E-01\r\n"));
    ASSERT_TRUE(e2e::WriteBytes(dir.file("ITEM1.INF"), ItemFile("1")));
    ASSERT_TRUE(e2e::WriteBytes(dir.file("ITEM2.INF"), ItemFile("2")));
    // Everything is the user's to write, but the one file.
    for (const auto& e : fs::directory_iterator(dir.path()))
        ASSERT_EQ(::chown(e.path().c_str(), kNobody, kNobody), 0);
    const std::string path = dir.file(c.file);
    // At 0644 under root the user falls among the others and may only read. At 0444 the user owns
    // the file but has no write bit. Either way the program can still load it at the start.
    if (c.othersFile) {
        ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    } else {
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    }
    const std::string before = e2e::ReadFileBytes(path).value_or("");
    struct stat was {};
    ASSERT_EQ(::stat(path.c_str(), &was), 0);

    e2e::TmuxSession tmux;
    // Each exec replaces the process before it, so the exit status waited for below is the
    // program's own. Clearing the groups keeps the starting user's extra groups from granting
    // access to root's file.
    ASSERT_TRUE(tmux.start("exec setpriv --reuid=65534 --regid=65534 --clear-groups '" KESBO_BINARY "'",
                           dir.path(), {{"KESBO_PRINTER", dir.file("lpt1.txt")}}));
    ASSERT_TRUE(shell_e2e::CloseAbout(tmux));
    Keys keys{tmux};
    ASSERT_TRUE(c.run(keys));
    ASSERT_TRUE(tmux.waitForText(c.message)) << tmux.screen();
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    ASSERT_TRUE(tmux.waitForTextGone(c.message)) << tmux.screen();
    // The Exit case has already pressed Alt-X. For the others, leaving writes KESBO.CFG once more,
    // so where that is the protected file a second message must be answered: Password sees two,
    // Printer only its own.
    if (std::string(c.name) != "Exit") {
        ASSERT_TRUE(tmux.sendKeys("M-x"));
        if (std::string(c.file) == "KESBO.CFG") {
            ASSERT_TRUE(tmux.waitForText("Cannot Create KESBO.CFG"));
            ASSERT_TRUE(tmux.sendKeys("Enter"));
        }
    }
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status));
    EXPECT_EQ(status, 0);

    // The optional itself is compared, so a file that has vanished differs even from empty
    // contents.
    EXPECT_EQ(e2e::ReadFileBytes(path), before);
    struct stat is {};
    // lstat does not follow links, so a link put in the file's place would show up here.
    ASSERT_EQ(::lstat(path.c_str(), &is), 0);
    // A rename over the path would bring a new inode even with identical bytes, which the
    // comparison of contents alone would miss.
    EXPECT_EQ(is.st_ino, was.st_ino) << "the same file, not a new one";
    EXPECT_EQ(is.st_mode, was.st_mode);
    EXPECT_EQ(is.st_uid, was.st_uid);
    // A refused write must not leave its temporary file behind. rfind with position 0 gives 0 only
    // when the name begins with the prefix.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_NE(e.path().filename().string().rfind(".kesbo-tmp-", 0), 0u) << e.path();
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, ReadOnlyFile, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // The names become part of the test names, so they must be unique in
                             // the table and hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
