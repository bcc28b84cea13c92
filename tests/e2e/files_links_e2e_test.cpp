// Settings, accounts, record and ledger files that are links into another directory, in the real
// programs: every writer replaces the file the link points at and the link stays a link; a link
// that leads nowhere is refused by name and never becomes a fresh file.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;

std::string ItemFile(const std::string& n, const std::string& what) {
    return "Bring and Buy at Dayton\r\nITEM NUMBER" + n +
           " Time: 9:00:00 a.m.\r\nJ. Smith\r\n12 High St\r\n01234\r\nG4XYZ\r\n" + what +
           "\r\n150\r\n120\r\n0\r\n";
}

// The stall of PreparedRun (password "secret", 10 % above 10, 0.5 per item) with items 1 and 2
// on sale, where KESBO.CFG, PRINTER.CFG, ACCOUNTS.KES and ITEM1.INF are links to files of
// another directory, and LEDGER.TXT a link to a ledger kept there.
class LinkedStall : public shell_e2e::PreparedRun {
public:
    LinkedStall() {
        e2e::WriteBytes(dir.file("ITEM1.INF"), ItemFile("1", "FT-101"));
        e2e::WriteBytes(dir.file("ITEM2.INF"), ItemFile("2", "Power supply"));
        e2e::WriteBytes(dir.file("LEDGER.TXT"), "an old ledger\r\n");
        for (const auto& [name, target] : kLinks) {
            fs::rename(dir.file(name), elsewhere.file(target));
            fs::create_symlink(elsewhere.file(target), dir.file(name));
        }
    }

    // Every link is still a link to its own target, and no file was made beside the links'
    // targets or the links.
    ::testing::AssertionResult LinksStand() const {
        for (const auto& [name, target] : kLinks) {
            if (!fs::is_symlink(fs::symlink_status(dir.file(name))))
                return ::testing::AssertionFailure() << name << " is no longer a link";
            if (fs::read_symlink(dir.file(name)) != elsewhere.file(target))
                return ::testing::AssertionFailure() << name << " points elsewhere";
        }
        std::vector<std::string> there;
        for (const auto& e : fs::directory_iterator(elsewhere.path())) there.push_back(e.path().filename());
        if (there.size() != kLinks.size())
            return ::testing::AssertionFailure() << there.size() << " files there";
        return ::testing::AssertionSuccess();
    }
    std::string Target(const std::string& name) const {
        return e2e::ReadFileBytes(elsewhere.file(kLinks.at(name))).value_or("");
    }
    // Waits until the link's target holds what `holds` wants, then checks every link.
    ::testing::AssertionResult TargetBecomes(const std::string& name,
                                             const std::function<bool(const std::string&)>& holds) {
        if (!WaitUntil([&] { return holds(Target(name)); }))
            return ::testing::AssertionFailure() << name << " holds " << Target(name) << "\n"
                                                 << tmux.screen();
        return LinksStand();
    }

    const std::map<std::string, std::string> kLinks = {{"KESBO.CFG", "kesbo.cfg"},
                                                       {"PRINTER.CFG", "printer.cfg"},
                                                       {"ACCOUNTS.KES", "accounts.kes"},
                                                       {"ITEM1.INF", "item1.inf"},
                                                       {"LEDGER.TXT", "ledger.txt"}};
    e2e::TempDir elsewhere{"kesbo-e2e-elsewhere"};
};

// Lines of a CR LF text, the one at `index` or "" when there are fewer.
std::string LineOf(const std::string& bytes, std::size_t index) {
    const auto lines = CrLfLines(bytes);
    return index < lines.size() ? lines[index] : "";
}

TEST(FilesLinksE2E, EveryWriterReplacesTheFileALinkPointsAtAndTheLinkStays) {
    LinkedStall run;
    ASSERT_TRUE(run.StartPastAbout());
    // The start took the plain password into its stored form but wrote nothing yet.
    ASSERT_TRUE(run.LinksStand());

    run.Open("M-f", " Configure KESBO ");
    run.PressEnterUntilGone(" Configure KESBO ");
    ASSERT_TRUE(run.TargetBecomes("KESBO.CFG", [](const std::string& cfg) {
        return LineOf(cfg, 3).rfind("PBKDF2-SHA256:", 0) == 0 && CrLfLines(cfg).size() == 8;
    }));

    run.Open("M-r", " Configure Printer ");
    ASSERT_TRUE(run.tmux.sendKeys("M-m"));
    ASSERT_TRUE(run.tmux.sendText("3"));
    run.PressEnterUntilGone(" Configure Printer ");
    ASSERT_TRUE(run.TargetBecomes("PRINTER.CFG", [](const std::string& p) { return p == "0\r\n3\r\n"; }));

    run.Open("M-F1", " Item [3] ");
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Item [3] "));
    ASSERT_TRUE(run.TargetBecomes("ACCOUNTS.KES",
                                  [](const std::string& a) { return LineOf(a, 1) == " 5.0000000000E-01"; }));
    EXPECT_TRUE(run.Exists("ITEM3.INF"));

    run.Open("M-F2", " Sold Item ");
    for (const char* text : {"2", "A. Buyer", "0700 900", "3 Low Road", "20"}) run.NextField(text);
    run.PressEnterUntilGone(" Sold Item ");
    ASSERT_TRUE(run.TargetBecomes("ACCOUNTS.KES",
                                  [](const std::string& a) { return LineOf(a, 0) == " 2.0000000000E+00"; }));

    run.Open("M-F4", " Edit Item ");
    run.NextField("1");
    run.NextField("secret");
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText(" Item Info "));
    ASSERT_TRUE(run.tmux.waitForText("FT-101"));
    ASSERT_TRUE(run.tmux.sendKeys("M-d"));
    ASSERT_TRUE(run.tmux.sendText("FT-101 with mic"));
    ASSERT_TRUE(run.tmux.waitForText("FT-101 with mic"));
    run.PressEnterUntilGone(" Item Info ");
    ASSERT_TRUE(run.TargetBecomes(
        "ITEM1.INF", [](const std::string& item) { return LineOf(item, 6) == "FT-101 with mic"; }));

    const std::string before = run.Target("KESBO.CFG");
    run.Open("M-p", " Configure Password ");
    run.NextField("secret");
    run.NextField("Mast 2");
    run.PressEnterUntilGone(" Configure Password ");
    ASSERT_TRUE(run.TargetBecomes("KESBO.CFG", [&](const std::string& cfg) {
        return CrLfLines(cfg).size() == 8 && LineOf(cfg, 3) != LineOf(before, 3);
    }));

    ASSERT_TRUE(run.tmux.sendKeys("M-z"));
    ASSERT_TRUE(run.tmux.waitForText(" Reset Accounts "));
    ASSERT_TRUE(run.tmux.sendKeys("Tab"));
    ASSERT_TRUE(run.tmux.sendText("Mast 2"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText("Accounts File Reset!"));
    ASSERT_TRUE(run.TargetBecomes("ACCOUNTS.KES", [](const std::string& a) { return a == "0\r\n0\r\n"; }));
    run.PressEnterUntilGone("Accounts File Reset!");

    const std::string config = run.Target("KESBO.CFG");
    ASSERT_TRUE(run.Exit());
    EXPECT_TRUE(run.LinksStand());
    EXPECT_EQ(CrLfLines(run.Target("KESBO.CFG")).size(), 8u);
    EXPECT_EQ(LineOf(run.Target("KESBO.CFG"), 3), LineOf(config, 3));

    // LEDGR writes its ledger through the link too.
    e2e::TmuxSession ledgr;
    ASSERT_TRUE(ledgr.start("exec '" KESBO_PROGRAM_LEDGR "'", run.dir.path(), {}, 100, 50));
    ASSERT_TRUE(ledgr.waitForText("The ledger is in LEDGER.TXT"));
    int status = -1;
    ASSERT_TRUE(ledgr.waitForExit(&status));
    EXPECT_EQ(status, 0) << ledgr.screen();
    EXPECT_TRUE(run.LinksStand());
    EXPECT_NE(run.Target("LEDGER.TXT").find("FT-101 with mic"), std::string::npos)
        << run.Target("LEDGER.TXT");
}

// A link whose file is gone names the settings all the same: the start ends with a word
// naming it, and nothing is made in its place or where it points.
TEST(FilesLinksE2E, ASettingsLinkThatLeadsNowhereIsNamedAndNeverMadeAfresh) {
    for (const std::string name : {"KESBO.CFG", "PRINTER.CFG"}) {
        shell_e2e::KesboRun run;
        e2e::TempDir elsewhere("kesbo-e2e-elsewhere");
        ASSERT_TRUE(e2e::WriteBytes(run.dir.file("KESBO.CFG"),
                                    "G3ABC\r\nDayton\r\nC:\r\nsecret\r\n0\r\n10\r\n0.5\r\n10\r\n"));
        ASSERT_TRUE(e2e::WriteBytes(run.dir.file("PRINTER.CFG"), "0\r\n0\r\n"));
        ASSERT_TRUE(e2e::WriteBytes(run.dir.file("ACCOUNTS.KES"), "0\r\n0\r\n"));
        fs::remove(run.dir.file(name));
        fs::create_symlink(elsewhere.file("gone.cfg"), run.dir.file(name));
        ASSERT_TRUE(run.Start());
        int status = -1;
        ASSERT_TRUE(run.tmux.waitForExit(&status));
        EXPECT_EQ(status, 0);
        const std::string told = "MAJOR ERROR: " + name + " links to a missing file, it is left as it is!";
        const std::string output = run.OutputWith(told);
        EXPECT_NE(output.find(told), std::string::npos) << output;
        EXPECT_EQ(output.find("Creating"), std::string::npos) << output;
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(run.dir.file(name))));
        EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    }
}

// An accounts file whose link leads nowhere: a registration says it cannot find the accounts
// and records nothing; the link is left as it is.
TEST(FilesLinksE2E, AnAccountsLinkThatLeadsNowhereIsNamedByTheRegistration) {
    shell_e2e::PreparedRun run;
    e2e::TempDir elsewhere("kesbo-e2e-elsewhere");
    fs::remove(run.dir.file("ACCOUNTS.KES"));
    fs::create_symlink(elsewhere.file("gone.kes"), run.dir.file("ACCOUNTS.KES"));
    ASSERT_TRUE(run.StartPastAbout());
    run.Open("M-F1", " Item [1] ");
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText("ACCOUNTS.KES"));
    const std::string screen = run.tmux.screen();
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone("ACCOUNTS.KES"));
    ASSERT_TRUE(run.Exit());
    EXPECT_FALSE(run.Exists("ITEM1.INF")) << screen;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(run.dir.file("ACCOUNTS.KES"))));
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

}  // namespace
