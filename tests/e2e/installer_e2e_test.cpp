// The installer in a real terminal, run from the distribution directory as drive A, with a
// temporary directory as drive C; then the main program started where it installed.
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/tests/dos_lines.h"
#include "settings/default_password.h"
#include "settings/password.h"
#include "tests/support/tmux_session.h"
#include "tests/support/wait.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kDist = KESBO_DIST_DIR;

using testutil::DosLines;

// Cuts at each \n, keeps empty lines, and adds a last line only if text follows the final \n.
// "a\n\nb" gives "a", "" and "b", while "a\n" gives just "a".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// A file that cannot be read yields a visible marker, so a failed comparison prints the reason
// instead of an empty string.
std::string Bytes(const std::string& path) { return e2e::ReadFileBytes(path).value_or("<missing>"); }

// Names directly in the directory, without descending; as a set, two listings compare equal
// whatever order the file system returns them in.
std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// Tells a directory that was kept from one made anew under the same name; 0 stands for a path that
// cannot be examined.
ino_t Inode(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Each test gets fresh drives and walks the installer through its prompts in order:
// StartInstaller, AnswerDirectory, the drive key, AnswerNames, ExpectEndsWell. A failed ASSERT
// only leaves the helper it stands in, so callers wrap the helpers in ASSERT_NO_FATAL_FAILURE to
// stop the test as well.
class InstallerE2E : public ::testing::Test {
protected:
    // The host directory that plays drive C: what the installer is told to put in C:\KESBO lands
    // in Installed().
    std::string Disk() const { return drives_.file("c"); }
    std::string Installed() const { return Disk() + "/KESBO"; }

    // Starts INSTALL.EXE of `floppy` as drive A in a directory of its own, so only drive C is
    // written to.
    void StartInstaller(const std::string& floppy) {
        fs::create_directories(drives_.file("work"));
        ASSERT_NO_FATAL_FAILURE(StartInstallerIn(floppy, drives_.file("work"), {{"KESBO_DRIVE_A", floppy}}));
    }

    // The environment is taken by value because drive C is added to it here; a test that leaves
    // out KESBO_DRIVE_A starts the installer with no mapping of its own for that drive. Returns
    // with the first prompt on the screen.
    void StartInstallerIn(const std::string& floppy, const std::string& workDir,
                          std::map<std::string, std::string> env) {
        // An existing directory is no error here, which lets one test install twice onto the same
        // disk.
        fs::create_directories(Disk());
        env["KESBO_DRIVE_C"] = Disk();
        // Assigning the new session destroys the one of an earlier run, so History() then speaks
        // of the latest run only.
        tmux_ = std::make_unique<e2e::TmuxSession>();
        ASSERT_TRUE(tmux_->start(floppy + "/INSTALL.EXE", workDir, env));
        ASSERT_TRUE(tmux_->waitForText("DIRECTORY TO INSTALL TO (e.g. C:\\KESBO):"));
    }

    // Everything the terminal showed, the lines that scrolled away included.
    std::string History() {
        std::string out;
        // "-S -" starts the capture at the top of the scroll-back, and "-p" prints it to the
        // output that is collected in out.
        tmux_->tmux({"capture-pane", "-p", "-S", "-"}, &out);
        return out;
    }

    // Stops at the drive prompt without answering it: that answer is a single key with no Enter,
    // and the tests vary it.
    void AnswerDirectory(const std::string& directory) {
        ASSERT_TRUE(tmux_->sendText(directory));
        ASSERT_TRUE(tmux_->sendKeys("Enter"));
        ASSERT_TRUE(tmux_->waitForText("SOURCE DRIVE (A/B):"));
    }

    void AnswerNames(const std::string& organiser, const std::string& rally) {
        // tmux drops the blank behind each prompt.
        ASSERT_TRUE(tmux_->waitForText("Organisers Name:", 30s));
        // For an empty name Enter alone is sent, which is how an operator would leave the question
        // unanswered.
        if (!organiser.empty()) {
            ASSERT_TRUE(tmux_->sendText(organiser));
        }
        ASSERT_TRUE(tmux_->sendKeys("Enter"));
        ASSERT_TRUE(tmux_->waitForText("Rally Name:"));
        if (!rally.empty()) {
            ASSERT_TRUE(tmux_->sendText(rally));
        }
        ASSERT_TRUE(tmux_->sendKeys("Enter"));
        ASSERT_TRUE(tmux_->waitForText("Finished.."));
    }

    // Expects the installer to be waiting at "Finished..", where AnswerNames leaves it; one Enter
    // brings the closing message and exit code 0.
    void ExpectEndsWell() {
        ASSERT_TRUE(tmux_->sendKeys("Enter"));
        ASSERT_TRUE(tmux_->waitForText("Type KESBO to begin."));
        int status = -1;
        ASSERT_TRUE(tmux_->waitForExit(&status));
        EXPECT_EQ(status, 0);
    }

    // A whole installation with the usual answers.
    void Install(const std::string& floppy, const std::string& directory, const std::string& organiser,
                 const std::string& rally) {
        ASSERT_NO_FATAL_FAILURE(StartInstaller(floppy));
        ASSERT_NO_FATAL_FAILURE(AnswerDirectory(directory));
        // No Enter follows: a spare one would be left over as the answer to the next question, the
        // organiser's name.
        ASSERT_TRUE(tmux_->sendText("a"));
        ASSERT_NO_FATAL_FAILURE(AnswerNames(organiser, rally));
        ASSERT_NO_FATAL_FAILURE(ExpectEndsWell());
    }

    // A copy of the distribution directory to spoil.
    std::string FloppyCopy() {
        // The copy leaves the shared distribution directory whole for the other tests. One call
        // per test: without an overwrite option, fs::copy throws when a file is already there.
        const std::string floppy = drives_.file("floppy");
        fs::copy(kDist, floppy, fs::copy_options::recursive);
        return floppy;
    }

    e2e::TempDir drives_{"kesbo-install-e2e"};
    // Declared after drives_ and therefore destroyed before it, so the session is gone when the
    // directories it ran in are removed.
    std::unique_ptr<e2e::TmuxSession> tmux_;  // one per program run
};

TEST_F(InstallerE2E, InstallsFromDriveAAndWritesTheFirstConfiguration) {
    ASSERT_NO_FATAL_FAILURE(StartInstaller(kDist));
    ASSERT_NO_FATAL_FAILURE(AnswerDirectory("C:\\KESBO"));

    // C is not a drive the disk can be in, an arrow key is two characters refused one by one,
    // and a lower-case a is A.
    ASSERT_TRUE(tmux_->sendText("C"));
    // The refused key stays behind its prompt and a new prompt follows; waiting for both lines
    // makes sure that the next key goes to the new one.
    ASSERT_TRUE(tmux_->waitForText("SOURCE DRIVE (A/B):C\nSOURCE DRIVE (A/B):"));
    ASSERT_TRUE(tmux_->sendKeys("Up"));
    // H is character 72, the scan code DOS gives for Up as the second of its two characters. The
    // first shows nothing, which is why the list of prompts below has a bare one between C and H.
    ASSERT_TRUE(tmux_->waitForText("SOURCE DRIVE (A/B):H\nSOURCE DRIVE (A/B):"));
    ASSERT_TRUE(tmux_->sendText("a"));
    ASSERT_NO_FATAL_FAILURE(AnswerNames("G. Organiser", "Oldtown Rally"));

    // The whole history is needed, as the early prompts may have scrolled off the screen by the
    // time the installer has finished.
    const std::vector<std::string> lines = SplitLines(History());
    std::vector<std::string> prompts;
    for (const std::string& line : lines) {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        if (line.rfind("SOURCE DRIVE (A/B):", 0) == 0) prompts.push_back(line);
    }
    EXPECT_EQ(prompts, (std::vector<std::string>{"SOURCE DRIVE (A/B):C", "SOURCE DRIVE (A/B):",
                                                 "SOURCE DRIVE (A/B):H", "SOURCE DRIVE (A/B):A"}));

    // Six copies in order, each with its bar below it.
    const std::vector<std::string> copied = {"KESBO.EXE",  "HANDBK.EXE", "WIPER.EXE",
                                             "SAMPLS.EXE", "LEDGR.EXE",  "FEEDBACK.FRM"};
    // The position is carried from one name to the next and never reset, so a file copied out of
    // order is not found and the search runs to the end.
    std::size_t at = 0;
    for (const std::string& name : copied) {
        SCOPED_TRACE(name);
        while (at < lines.size() && lines[at] != "Copying " + name) ++at;
        // Guards the look at the following line, where the bar is expected, as well as the search
        // itself.
        ASSERT_LT(at + 1, lines.size()) << "missing or out of order";
        if (fs::exists(kDist + "/" + name)) {
            // The bar has to begin in the first column with a full block, U+2588.
            EXPECT_EQ(lines[at + 1].rfind("\u2588", 0), 0u) << lines[at + 1];
        }
    }
    const std::string history = History();
    // An empty string is found in any text, so without this check the next one would fail and
    // blame the installer for showing a password.
    ASSERT_FALSE(DefaultPassword().empty());
    EXPECT_EQ(history.find(DefaultPassword()), std::string::npos) << "the default password was shown";
    // (tmux drops the blank at the end of each line.)
    EXPECT_NE(history.find("\n Password set to the default password\n"), std::string::npos);
    EXPECT_NE(history.find("\n Commission Break set to \u00a310\n"), std::string::npos);
    EXPECT_EQ(history.find("Cannot expand"), std::string::npos);
    EXPECT_EQ(history.find("ERROR"), std::string::npos) << history;
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWell());

    // The archives expanded into the directories they fill.
    EXPECT_TRUE(fs::is_regular_file(Installed() + "/DOCS/HANDBOOK.TXT"));
    EXPECT_TRUE(fs::is_regular_file(Installed() + "/DATA/SAMPLES/README.TXT"));
    EXPECT_EQ(Bytes(Installed() + "/DATA/FEEDBACK.FRM"), Bytes(kDist + "/FEEDBACK.FRM"));

    // The configuration is eight lines: organiser, rally, data directory, password, then four
    // settings checked together at the end.
    const std::vector<std::string> config = DosLines(Bytes(Installed() + "/KESBO.CFG"));
    ASSERT_EQ(config.size(), 8u);
    EXPECT_EQ(config[0], "G. Organiser");
    EXPECT_EQ(config[1], "Oldtown Rally");
    EXPECT_EQ(config[2], "C:\\KESBO\\DATA");
    // The stored line is put to CheckPassword along with the default password instead of being
    // compared as text.
    EXPECT_TRUE(CheckPassword(config[3], DefaultPassword())) << config[3];
    EXPECT_EQ(std::vector<std::string>(config.begin() + 4, config.end()),
              (std::vector<std::string>{"1", "10", "0.5", "10"}));
}

TEST_F(InstallerE2E, TheInstalledProgramFindsItsSettingsAndTheQuestionnaire) {
#ifndef KESBO_BINARY
    GTEST_SKIP() << "the main program is not built";
#else
    ASSERT_NO_FATAL_FAILURE(Install(kDist, "C:\\KESBO", "G. Organiser", "Oldtown Rally"));
    // Switch printing on, as the operator would in Configure, so the questionnaire can be printed.
    std::vector<std::string> config = DosLines(Bytes(Installed() + "/KESBO.CFG"));
    ASSERT_EQ(config.size(), 8u);
    // The installer wrote 1 here, as the first installation test shows; 0 is the value that turns
    // printing on.
    config[4] = "0";
    std::string bytes;
    // DosLines gave the lines without their endings, so each gets its CR LF back, the last one
    // included.
    for (const std::string& line : config) bytes += line + "\r\n";
    ASSERT_TRUE(e2e::WriteBytes(Installed() + "/KESBO.CFG", bytes));

    e2e::TmuxSession kesbo;
    const std::string printer = drives_.file("printer.txt");
    // The settings name C:\KESBO\DATA, so the program needs the same drive C as the installer had
    // to find the questionnaire there.
    ASSERT_TRUE(kesbo.start(Installed() + "/KESBO.EXE", Installed(),
                            {{"KESBO_DRIVE_C", Disk()}, {"KESBO_PRINTER", printer}}));
    ASSERT_TRUE(kesbo.waitForText("Version 2", 30s));
    ASSERT_TRUE(kesbo.sendKeys("Enter"));
    // The About box has to be gone before M-Space is sent, or the box and not the main screen
    // would receive the key.
    ASSERT_TRUE(kesbo.waitForTextGone("Version 2"));
    ASSERT_TRUE(kesbo.sendKeys("M-Space"));
    ASSERT_TRUE(kesbo.waitForText("Print how many?"));
    ASSERT_TRUE(kesbo.sendText("1"));
    ASSERT_TRUE(kesbo.sendKeys("Enter"));

    // The copy: the questionnaire's lines, an empty line and the form feed of a new PRINTER.CFG.
    const std::string expected = Bytes(kDist + "/FEEDBACK.FRM") + "\r\n\f\r\n";
    // The program is still running while it prints, so the file is polled until it is complete; a
    // half-written one simply does not match yet.
    EXPECT_TRUE(testutil::WaitUntil([&] { return Bytes(printer) == expected; }, 20s)) << Bytes(printer);
    ASSERT_TRUE(kesbo.sendKeys("M-x"));
    int status = -1;
    ASSERT_TRUE(kesbo.waitForExit(&status));
    EXPECT_EQ(status, 0);
    // Its settings were the installer's: the names are still those answered.
    const std::vector<std::string> saved = DosLines(Bytes(Installed() + "/KESBO.CFG"));
    ASSERT_GE(saved.size(), 3u);
    EXPECT_EQ(saved[1], "Oldtown Rally");
    EXPECT_EQ(saved[2], "C:\\KESBO\\DATA");
#endif
}

TEST_F(InstallerE2E, ASecondInstallationCreatesNoDirectoryAndReplacesTheConfiguration) {
    ASSERT_NO_FATAL_FAILURE(Install(kDist, "C:\\KESBO", "First Organiser", "First Rally"));
    ASSERT_TRUE(e2e::WriteBytes(Installed() + "/DATA/ITEM1.INF", "an item of the first rally\r\n"));
    // Taken between the two runs: equal inode numbers afterwards mean the second run used the
    // directories it found. The item file planted above must survive it too.
    const ino_t dirs[] = {Inode(Installed()), Inode(Installed() + "/DATA"), Inode(Installed() + "/DOCS")};

    // Same drives_, so the second run meets the first one's files on drive C.
    ASSERT_NO_FATAL_FAILURE(Install(kDist, "C:\\KESBO", "Second Organiser", "Second Rally"));
    EXPECT_EQ(Inode(Installed()), dirs[0]);
    EXPECT_EQ(Inode(Installed() + "/DATA"), dirs[1]);
    EXPECT_EQ(Inode(Installed() + "/DOCS"), dirs[2]);
    EXPECT_EQ(Bytes(Installed() + "/DATA/ITEM1.INF"), "an item of the first rally\r\n");
    const std::vector<std::string> config = DosLines(Bytes(Installed() + "/KESBO.CFG"));
    ASSERT_EQ(config.size(), 8u);
    EXPECT_EQ(config[0], "Second Organiser");
    EXPECT_EQ(config[1], "Second Rally");
}

TEST_F(InstallerE2E, AFileMissingFromTheDiskEndsTheInstallation) {
    const std::string floppy = FloppyCopy();
    // FEEDBACK.FRM is the last of the six files copied, so the other five are already on drive C
    // when the installation fails.
    fs::remove(floppy + "/FEEDBACK.FRM");
    ASSERT_NO_FATAL_FAILURE(StartInstaller(floppy));
    ASSERT_NO_FATAL_FAILURE(AnswerDirectory("C:\\KESBO"));
    ASSERT_TRUE(tmux_->sendText("A"));
    ASSERT_TRUE(tmux_->waitForText("Copying FEEDBACK.FRM\nERROR Try install again!", 30s));
    int status = -1;
    ASSERT_TRUE(tmux_->waitForExit(&status));
    // A failed installation says which file and why, and its exit code says it failed.
    EXPECT_NE(History().find("ERROR Try install again!\nCannot read A:\\FEEDBACK.FRM: No such file or "
                             "directory.\n  A:\\FEEDBACK.FRM is " +
                             floppy + "/FEEDBACK.FRM"),
              std::string::npos)
        << History();
    EXPECT_EQ(status, 1);
    // The names are asked for only after the copying, so a run that breaks off there never gets as
    // far as writing a configuration.
    EXPECT_FALSE(fs::exists(Installed() + "/KESBO.CFG"));
    EXPECT_TRUE(fs::exists(Installed() + "/DATA/SAMPLS.EXE")) << "what was copied stays";
}

TEST_F(InstallerE2E, AnArchiveThatCannotBeStartedIsReportedAndTheInstallationGoesOn) {
    const std::string floppy = FloppyCopy();
    // This replaces the whole mode with read-only for everyone: the archive can still be read and
    // copied, but not executed.
    fs::permissions(floppy + "/HANDBK.EXE",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_NO_FATAL_FAILURE(StartInstaller(floppy));
    ASSERT_NO_FATAL_FAILURE(AnswerDirectory("C:\\KESBO"));
    ASSERT_TRUE(tmux_->sendText("A"));
    ASSERT_NO_FATAL_FAILURE(AnswerNames("x", "y"));
    EXPECT_NE(History().find("Cannot expand HANDBK.EXE"), std::string::npos);
    // Only the spoiled archive may be reported; the other one must still be started, and its
    // README.TXT below shows that it was.
    EXPECT_EQ(History().find("Cannot expand SAMPLS.EXE"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWell());
    EXPECT_FALSE(fs::exists(Installed() + "/DOCS/HANDBOOK.TXT"));
    EXPECT_TRUE(fs::exists(Installed() + "/DATA/SAMPLES/README.TXT"));
    EXPECT_TRUE(fs::exists(Installed() + "/KESBO.CFG"));
}

TEST_F(InstallerE2E, AnUnmappedDriveIsTheDirectoryTheInstallerIsStartedIn) {
    // Both variables are cleared in the test's own process, so that a mapping set outside cannot
    // take the place of the current directory.
    unsetenv("KESBO_DRIVE_A");
    unsetenv("KESBO_DRIVE_B");
    const std::set<std::string> before = Entries(kDist);
    // The disk doubles as the working directory and no drive A or B is given, so whatever the
    // installer wrote to its current directory would show up in the listing compared at the end.
    ASSERT_NO_FATAL_FAILURE(StartInstallerIn(kDist, kDist, {}));
    ASSERT_NO_FATAL_FAILURE(AnswerDirectory("C:\\KESBO"));
    // Drive B this time, in lower case, as the other tests all answer with A.
    ASSERT_TRUE(tmux_->sendText("b"));
    ASSERT_NO_FATAL_FAILURE(AnswerNames("x", "y"));
    ASSERT_NO_FATAL_FAILURE(ExpectEndsWell());
    EXPECT_EQ(Bytes(Installed() + "/KESBO.EXE"), Bytes(kDist + "/KESBO.EXE"));
    EXPECT_EQ(Entries(kDist), before) << "the disk was written to";
}

TEST_F(InstallerE2E, EmptyNamesAndALowerCaseDirectoryAreKeptAsTyped) {
    ASSERT_NO_FATAL_FAILURE(Install(kDist, "c:\\kesbo", "", ""));
    // The path is spelled out because Installed() ends in KESBO, a different directory where file
    // names are case-sensitive.
    const std::vector<std::string> config = DosLines(Bytes(Disk() + "/kesbo/KESBO.CFG"));
    ASSERT_EQ(config.size(), 8u);
    // An unanswered name still takes up its line; were it dropped, the data directory would no
    // longer be the third.
    EXPECT_EQ(config[0], "");
    EXPECT_EQ(config[1], "");
    EXPECT_EQ(config[2], "c:\\kesbo\\DATA");
}

TEST_F(InstallerE2E, StoppingItAtTheDrivePromptGivesTheTerminalItsEchoBack) {
    fs::create_directories(Disk());
    tmux_ = std::make_unique<e2e::TmuxSession>();
    // exec: the signal goes to the installer alone, as Ctrl+C would, and not to the harness's shell.
    ASSERT_TRUE(tmux_->start("exec '" + kDist + "/INSTALL.EXE'", drives_.path(),
                             {{"KESBO_DRIVE_A", kDist}, {"KESBO_DRIVE_C", Disk()}}));
    ASSERT_TRUE(tmux_->waitForText("DIRECTORY TO INSTALL TO (e.g. C:\\KESBO):"));
    ASSERT_NO_FATAL_FAILURE(AnswerDirectory("C:\\KESBO"));
    // Asks the terminal afresh on each call, so it serves for the polling before the signal and
    // for the check after the exit.
    const auto modes = [&] { return e2e::TerminalModes(*tmux_); };
    // The key is read without echo; Ctrl+C then ends the installer in the middle of the read.
    ASSERT_TRUE(testutil::WaitUntil([&] { return modes().find(" -echo ") != std::string::npos; }, 10s))
        << modes();
    const int pid = tmux_->pid();
    // kill() with 0 or a negative number would reach whole groups of processes, the test among
    // them.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    int status = -1;
    ASSERT_TRUE(tmux_->waitForExit(&status));
    // SIGINT is 2, so this is 130: the installer still ends by the signal, or with the code that
    // stands for it, after putting the terminal right.
    EXPECT_EQ(status, 128 + SIGINT);
    // The terminal can still be asked after its program has ended. With a blank in front, " echo "
    // cannot match "-echo"; icanon is checked too, since line-wise input has to be back as well.
    const std::string after = modes();
    EXPECT_NE(after.find(" echo "), std::string::npos) << after;
    EXPECT_NE(after.find(" icanon "), std::string::npos) << after;
}

}  // namespace
