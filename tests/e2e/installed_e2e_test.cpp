// The programs as installed, away from the build tree: the main program starts from there to
// its About box, the installer sets a stall up from the packaged disk with no drive named, as
// an ordinary user (uid 65534) from a disk owned by root, and every program reports the build's
// version.
//
// KESBO_INSTALLED_ROOT names a root holding an unpacked package (usr/bin/kesbo ...); unset, the
// build tree is installed with `cmake --install` below a temporary root first, which tries the
// install rules themselves.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/tests/dos_lines.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Bytes(const std::string& path) { return e2e::ReadFileBytes(path).value_or("<missing>"); }

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) == 0111;
}

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> items;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');) items.push_back(item);
    return items;
}

// Runs `command` as the unprivileged user 65534, as a user of the package runs it.
std::string AsOrdinaryUser(const std::string& command) {
    return "exec setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
}

uid_t OwnerOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

class InstalledE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (const char* root = std::getenv("KESBO_INSTALLED_ROOT")) {
            prefix_ = std::string(root) + "/usr";
            return;
        }
        scratch_ = std::make_unique<e2e::TempDir>("kesbo-installed");
        // An ordinary user must reach the programs, as under /usr.
        ::chmod(scratch_->path().c_str(), 0755);
        prefix_ = scratch_->file("usr");
        std::string out;
        installed_ =
            e2e::RunProgram({KESBO_CMAKE_COMMAND, "--install", KESBO_BUILD_DIR, "--prefix", prefix_}, &out);
        installLog_ = out;
    }
    static void TearDownTestSuite() { scratch_.reset(); }

    void SetUp() override {
        ASSERT_EQ(installed_, 0) << installLog_;
        // The drives must be the installer's own choice, not the test's environment.
        ::unsetenv("KESBO_DRIVE_A");
        ::unsetenv("KESBO_DRIVE_B");
    }

    static std::string In(const std::string& below) { return prefix_ + "/" + below; }
    static std::string Program(const std::string& name) { return In(KESBO_INSTALL_BIN "/" + name); }

    static inline std::unique_ptr<e2e::TempDir> scratch_;
    static inline std::string prefix_;
    static inline int installed_ = 0;
    static inline std::string installLog_;
    e2e::TempDir work_{"kesbo-installed-run"};

    // A directory below the run's own that the ordinary user owns and may write.
    std::string UsersDirectory(const std::string& name) {
        ::chmod(work_.path().c_str(), 0755);
        const std::string dir = work_.file(name);
        fs::create_directories(dir);
        EXPECT_EQ(::chown(dir.c_str(), 65534, 65534), 0) << dir;
        return dir;
    }
};

TEST_F(InstalledE2E, TheTreeHoldsTheProgramsTheDiskAndTheManualPages) {
    for (const std::string name : {"kesbo", "kesbo-install", "ledgr", "wiper", "kesbo-import"}) {
        EXPECT_TRUE(IsExecutableFile(Program(name))) << name;
        EXPECT_TRUE(fs::is_regular_file(In(KESBO_INSTALL_MAN "/man1/" + name + ".1.gz"))) << name;
    }
    // The disk holds what the build's disk holds; its programs are the installed ones.
    const std::string dist = In(KESBO_INSTALL_DIST);
    const std::vector<std::string> names = Split(KESBO_DIST_NAMES);
    EXPECT_EQ(Entries(dist), std::set<std::string>(names.begin(), names.end()));
    for (const auto& [disk, program] :
         std::vector<std::pair<std::string, std::string>>{{"KESBO.EXE", "kesbo"},
                                                          {"INSTALL.EXE", "kesbo-install"},
                                                          {"LEDGR.EXE", "ledgr"},
                                                          {"WIPER.EXE", "wiper"}}) {
        EXPECT_TRUE(fs::is_symlink(dist + "/" + disk)) << disk;
        EXPECT_TRUE(fs::equivalent(dist + "/" + disk, Program(program))) << disk;
    }
    for (const std::string archive : {"HANDBK.EXE", "SAMPLS.EXE"})
        EXPECT_TRUE(IsExecutableFile(dist + "/" + archive));
    // "Type KESBO to begin." works: the command KESBO is the main program.
    EXPECT_TRUE(fs::is_symlink(Program("KESBO")));
    EXPECT_TRUE(fs::equivalent(Program("KESBO"), Program("kesbo")));
    // The stall's own texts beside the disk, in its own format.
    EXPECT_EQ(Bytes(In(KESBO_INSTALL_DATA "/FEEDBACK.FRM")), Bytes(dist + "/FEEDBACK.FRM"));
    const std::string handbook = Bytes(In(KESBO_INSTALL_DATA "/HANDBOOK.TXT"));
    EXPECT_NE(handbook.find("OPERATOR'S HANDBOOK\r\n"), std::string::npos);
}

TEST_F(InstalledE2E, EveryProgramReportsTheVersionOfTheBuildAndItsLicence) {
    for (const std::string name : {"kesbo", "kesbo-install", "ledgr", "wiper"}) {
        std::string out;
        EXPECT_EQ(e2e::RunProgram({Program(name), "--version"}, &out), 0) << name;
        EXPECT_EQ(out.substr(0, out.find("\r\n") + 2), name + " (KESBO) " KESBO_VERSION "\r\n");
        EXPECT_NE(out.find("Copyright (c) 2026 The KESBO authors\r\nMIT License"), std::string::npos) << out;
    }
}

// Asked how to use it in an empty directory, the main program answers and makes nothing there;
// the handbook it names is the installed one.
TEST_F(InstalledE2E, TheMainProgramAnswersHelpInAnEmptyDirectoryAndLeavesItEmpty) {
    const std::string empty = UsersDirectory("empty");
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start(AsOrdinaryUser("'" + Program("kesbo") + "' --help"), empty));
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status));
    EXPECT_EQ(status, 0);
    const std::string screen = tmux.screen();
    EXPECT_EQ(screen.rfind("Usage: kesbo\n", 0), 0u) << screen;
    const std::string handbook = fs::path(In(KESBO_INSTALL_DOC "/handbook.txt")).lexically_normal().string();
    EXPECT_TRUE(fs::is_regular_file(handbook));
    std::string joined;  // the screen without its line breaks, for a path that wrapped
    for (char c : screen) {
        if (c != '\n') joined += c;
    }
    EXPECT_NE(joined.find(handbook), std::string::npos) << screen;
    EXPECT_TRUE(fs::is_empty(empty));
}

TEST_F(InstalledE2E, TheMainProgramStartsInAnEmptyDirectoryToItsAboutBox) {
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start(Program("kesbo"), work_.path(), {{"KESBO_PRINTER", work_.file("printer.txt")}}));
    ASSERT_TRUE(tmux.waitForText("Version 2", 30s));
    const std::string screen = tmux.screen();
    EXPECT_NE(screen.find("KESBO"), std::string::npos) << screen;
    EXPECT_NE(screen.find("About"), std::string::npos) << screen;
    for (const std::string file : {"KESBO.CFG", "PRINTER.CFG", "ACCOUNTS.KES"})
        EXPECT_TRUE(fs::is_regular_file(work_.file(file))) << file;
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    ASSERT_TRUE(tmux.waitForTextGone("Version 2"));
    ASSERT_TRUE(tmux.sendKeys("M-x"));
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status));
    EXPECT_EQ(status, 0);
}

// As a user of the package: an ordinary user, the disk owned by root and read-only to him.
TEST_F(InstalledE2E, TheInstallerSetsAStallUpFromThePackagedDiskWithNoDriveNamed) {
    const std::string drive = UsersDirectory("c");
    const std::string stall = drive + "/KESBO";
    const std::string elsewhere = UsersDirectory("elsewhere");
    const std::string dist = In(KESBO_INSTALL_DIST);
    const std::set<std::string> disk = Entries(dist);
    for (const std::string& name : disk) EXPECT_EQ(OwnerOf(dist + "/" + name), 0u) << name;
    EXPECT_EQ(OwnerOf(dist), 0u);

    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start(AsOrdinaryUser("'" + Program("kesbo-install") + "'"), elsewhere,
                           {{"KESBO_DRIVE_C", drive}}));
    // Each prompt and its answer; the drive is one key, without Enter.
    struct Answer {
        std::string prompt;
        std::string text;
        bool enter;
    };
    const std::vector<Answer> answers = {
        {"DIRECTORY TO INSTALL TO (e.g. C:\\KESBO):", "C:\\KESBO", true},
        {"SOURCE DRIVE (A/B):", "a", false},
        {"Organisers Name:", "G. Organiser", true},
        {"Rally Name:", "Oldtown Rally", true},
    };
    for (const Answer& answer : answers) {
        ASSERT_TRUE(tmux.waitForText(answer.prompt, 30s));
        ASSERT_TRUE(tmux.sendText(answer.text));
        if (answer.enter) {
            ASSERT_TRUE(tmux.sendKeys("Enter"));
        }
    }
    ASSERT_TRUE(tmux.waitForText("Finished.."));
    std::string history;
    tmux.tmux({"capture-pane", "-p", "-S", "-"}, &history);
    EXPECT_EQ(history.find("ERROR"), std::string::npos) << history;
    EXPECT_EQ(history.find("Cannot expand"), std::string::npos) << history;
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    ASSERT_TRUE(tmux.waitForText("Type KESBO to begin."));
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status));
    EXPECT_EQ(status, 0);
    // The shell is still where it was: the line before says where to go.
    EXPECT_NE(tmux.screen().find("First change to the installation directory:\n  cd '" + stall +
                                 "'\nType KESBO to begin."),
              std::string::npos)
        << tmux.screen();

    // The six files of the disk, byte for byte, each where it belongs.
    for (const auto& [source, target] :
         std::vector<std::pair<std::string, std::string>>{{"KESBO.EXE", "KESBO.EXE"},
                                                          {"HANDBK.EXE", "DOCS/HANDBK.EXE"},
                                                          {"WIPER.EXE", "WIPER.EXE"},
                                                          {"SAMPLS.EXE", "DATA/SAMPLS.EXE"},
                                                          {"LEDGR.EXE", "LEDGR.EXE"},
                                                          {"FEEDBACK.FRM", "DATA/FEEDBACK.FRM"}}) {
        EXPECT_EQ(Bytes(stall + "/" + target), Bytes(dist + "/" + source)) << target;
        EXPECT_EQ(OwnerOf(stall + "/" + target), 65534u) << target;
    }
    // The programs are copies of the installed ones, the texts those shipped beside the disk.
    EXPECT_EQ(Bytes(stall + "/KESBO.EXE"), Bytes(Program("kesbo")));
    EXPECT_TRUE(IsExecutableFile(stall + "/KESBO.EXE"));
    EXPECT_EQ(Bytes(stall + "/LEDGR.EXE"), Bytes(Program("ledgr")));
    EXPECT_EQ(Bytes(stall + "/WIPER.EXE"), Bytes(Program("wiper")));
    EXPECT_EQ(Bytes(stall + "/DOCS/HANDBOOK.TXT"), Bytes(In(KESBO_INSTALL_DATA "/HANDBOOK.TXT")));
    EXPECT_EQ(Bytes(stall + "/DATA/FEEDBACK.FRM"), Bytes(In(KESBO_INSTALL_DATA "/FEEDBACK.FRM")));
    EXPECT_TRUE(fs::is_regular_file(stall + "/DATA/SAMPLES/README.TXT"));
    const std::vector<std::string> config = testutil::DosLines(Bytes(stall + "/KESBO.CFG"));
    ASSERT_EQ(config.size(), 8u);
    EXPECT_EQ(config[0], "G. Organiser");
    EXPECT_EQ(config[2], "C:\\KESBO\\DATA");
    EXPECT_EQ(Entries(dist), disk) << "the disk was written to";
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "the installer wrote where it was started";
}

// A drive the operator names is the disk, even where a packaged one lies beside the installer:
// an empty directory as drive A has nothing to copy, and the installation fails with a
// non-zero exit code after saying which file and why.
TEST_F(InstalledE2E, ADriveTheOperatorNamesIsTakenBeforeThePackagedDisk) {
    const std::string drive = UsersDirectory("c");
    const std::string empty = UsersDirectory("empty");
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start(AsOrdinaryUser("'" + Program("kesbo-install") + "'"), work_.path(),
                           {{"KESBO_DRIVE_A", empty}, {"KESBO_DRIVE_C", drive}}));
    ASSERT_TRUE(tmux.waitForText("DIRECTORY TO INSTALL TO (e.g. C:\\KESBO):"));
    ASSERT_TRUE(tmux.sendText("C:\\KESBO"));
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    ASSERT_TRUE(tmux.waitForText("SOURCE DRIVE (A/B):"));
    ASSERT_TRUE(tmux.sendText("a"));
    ASSERT_TRUE(tmux.waitForText(
        "Copying KESBO.EXE\nERROR Try install again!\nCannot read A:\\KESBO.EXE: No such file or directory.",
        30s));
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status));
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(drive + "/KESBO/KESBO.EXE"));
}

}  // namespace
