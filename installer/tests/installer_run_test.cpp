// Whole installation runs with scripted answers: what reaches the disk, what the screen shows
// and in which order, and how each failure ends the run.
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cerrno>
#include <cstring>
#include <sstream>

#include "installer/tests/installer_fixture.h"
#include "platform/os/tests/dos_lines.h"
#include "platform/os/text_file.h"
#include "settings/default_password.h"
#include "settings/password.h"
#include "tests/support/unprivileged.h"

namespace installer_test {
namespace {

using installer::RunInstaller;

using testutil::DosLines;

// A death test's status: the program ended by itself with a code other than 0.
bool ExitedWithAnError(int status) {
#ifdef _WIN32
    return status != 0;  // Windows gives the exit code itself
#else
    // WEXITSTATUS means something only once WIFEXITED holds, so the order matters. A child killed
    // by a signal gives false: a crash does not pass for an orderly fatal error.
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
#endif
}

// Runs the whole installer on the directories of InstallerTest. Install fills script_ and starts
// the run; the Expect helpers then read what the run left in screen_, while the tests look at the
// host files directly.
class InstallerRun : public InstallerTest {
protected:
    // Answers in the order they are asked: directory, drive key, organiser, rally, Enter.
    int Install(const std::string& directory, int driveKey, const std::string& organiser,
                const std::string& rally) {
        // The drive key is missing here because it comes from a queue of its own; the last, empty
        // line is the Enter at the end of the run. Assigning the whole queue drops whatever an
        // earlier run left, whereas `delays` is not reset and adds up over several runs in one
        // test.
        script_.lines = {directory, organiser, rally, ""};
        // There is just one key: if the prompt refused it, the next read would give -1, the end of
        // input, and the run would stop without copying.
        script_.keys = {driveKey};
        // The console's functions hold a pointer to script_ and take answers out of it, so a test
        // can see afterwards which lines were left unread and which pauses were asked for.
        return RunInstaller(script_.Console());
    }

    // Each text appears after the one before it.
    void ExpectInOrder(const std::vector<std::string>& texts) {
        // ScreenText drops colour sequences and CR, so the expected texts are written with a bare
        // \n.
        const std::string text = ScreenText();
        std::size_t at = 0;
        for (const std::string& t : texts) {
            // The search starts where the last match ended, so one piece of screen text cannot
            // satisfy two entries, and a text that stands only before the previous match counts as
            // missing.
            const std::size_t found = text.find(t, at);
            // An ASSERT in a helper leaves only the helper; the test that called it goes on with
            // its next line.
            ASSERT_NE(found, std::string::npos) << "\"" << t << "\" missing or out of order in:\n" << text;
            at = found + t.size();
        }
    }

    // The screen bytes that one colour change writes, so the captured screen can be searched
    // for "this colour, then this text".
    static std::string ColourSequence(int colour) {
        std::string sequence;
        os::console::SetOutputForTesting(&sequence);
        os::console::SetColour(colour);
        return sequence;
    }

    // Searches the raw bytes of screen_, because ScreenText has the colour sequences removed. It
    // looks at the first place where the text occurs, so a text that appears twice is checked only
    // there.
    void ExpectColourBefore(int colour, const std::string& text) {
        os::console::SetOutputForTesting(nullptr);
        const std::string sequence = ColourSequence(colour);
        // ColourSequence leaves the output directed at its own string, so it is turned back to
        // screen_ before anything else is written.
        os::console::SetOutputForTesting(&screen_);
        const std::size_t at = screen_.find(text);
        ASSERT_NE(at, std::string::npos) << text;
        // Takes the nearest such sequence before the text. Had another colour been set in between,
        // its bytes would lie in the gap and the check below would find a character other than CR
        // or LF.
        const std::size_t colourAt = screen_.rfind(sequence, at);
        ASSERT_NE(colourAt, std::string::npos) << text;
        // Nothing but the text's own line separates the colour from the text.
        EXPECT_EQ(screen_.substr(colourAt + sequence.size(), at - colourAt - sequence.size())
                      .find_first_not_of("\r\n"),
                  std::string::npos)
            << "colour " << colour << " is not the one in force for \"" << text << "\"";
    }

    // The host path of C:\KESBO, as drive C is mapped onto disk_. It fits only the tests that give
    // that answer; those with another directory spell out their own path.
    fs::path Installed() const { return disk_ / "KESBO"; }

    // The line that tells the operator where to go before typing KESBO: the shell that started
    // the installer is still where it was.
    std::string ChangeDirectoryText() const {
#ifdef _WIN32
        // The host path may contain forward slashes, while the installer's line is expected with
        // backslashes throughout. The /d lets cd change the drive as well as the folder.
        std::string folder = Installed().string();
        for (char& c : folder) {
            if (c == '/') c = '\\';
        }
        return "First change to the installation folder:\n  cd /d \"" + folder + "\"\n";
#else
        return "First change to the installation directory:\n  cd '" + Installed().string() + "'\n";
#endif
    }

    ScriptedConsole script_;
};

// The reference run: files, configuration, screen, pauses and final directory are all checked
// after one installation in which nothing fails.
TEST_F(InstallerRun, AFullInstallation) {
    MakeFloppy();
    ASSERT_EQ(Install("C:\\KESBO", 'a', "G. Organiser", "Oldtown Rally"), 0);

    // The pairs are written out here instead of being taken from kCopyTable, so a wrong target in
    // that table fails the test. The paths are host paths below C:\KESBO, hence the forward
    // slashes.
    for (const auto& [source, target] :
         std::vector<std::pair<std::string, std::string>>{{"KESBO.EXE", "KESBO.EXE"},
                                                          {"HANDBK.EXE", "DOCS/HANDBK.EXE"},
                                                          {"WIPER.EXE", "WIPER.EXE"},
                                                          {"SAMPLS.EXE", "DATA/SAMPLS.EXE"},
                                                          {"LEDGR.EXE", "LEDGR.EXE"},
                                                          {"FEEDBACK.FRM", "DATA/FEEDBACK.FRM"}}) {
        EXPECT_EQ(ReadBytes(Installed() / target), ReadBytes(floppy_ / source)) << target;
    }
    // Each archive ran in the directory it fills.
    EXPECT_EQ(ReadBytes(Installed() / "DOCS" / "HANDBOOK.TXT"),
              ArchiveMark(Installed() / "DOCS", "HANDBK.EXE"));
    EXPECT_EQ(ReadBytes(Installed() / "DATA" / "SAMPLES" / "README.TXT"),
              ArchiveMark(Installed() / "DATA", "SAMPLS.EXE"));

    const std::vector<std::string> config = DosLines(ReadBytes(Installed() / "KESBO.CFG"));
    // An ASSERT, since the lines below index into the vector and would read past its end if the
    // file were shorter.
    ASSERT_EQ(config.size(), 8u);
    EXPECT_EQ(config[0], "G. Organiser");
    EXPECT_EQ(config[1], "Oldtown Rally");
    EXPECT_EQ(config[2], "C:\\KESBO\\DATA");
    EXPECT_TRUE(IsStoredForm(config[3])) << config[3];
    EXPECT_TRUE(CheckPassword(config[3], DefaultPassword()));
    // One added space must already be refused, which shows that the check compares the password
    // exactly and does not trim it.
    EXPECT_FALSE(CheckPassword(config[3], DefaultPassword() + " "));
    // The four lines after organiser, rally, directory and password. The number is stored as 0.5,
    // although the screen text below shows 0.50.
    EXPECT_EQ(std::vector<std::string>(config.begin() + 4, config.end()),
              (std::vector<std::string>{"1", "10", "0.5", "10"}));

    // The key typed was a small 'a', yet the prompt must show A. The pound sign is the UTF-8 pair
    // C2 A3, and its literal is split before the digits because a hex escape takes in every hex
    // digit that follows: \xA310 would be read as one number.
    ExpectInOrder({"KESBO, Installation Program\n\n",
                   "DIRECTORY TO INSTALL TO (e.g. C:\\KESBO):",
                   "\nSOURCE DRIVE (A/B):A\n",
                   "Installing KESBO\n",
                   "Copying KESBO.EXE\n",
                   "Copying HANDBK.EXE\n",
                   "Copying WIPER.EXE\n",
                   "Copying SAMPLS.EXE\n",
                   "Copying LEDGR.EXE\n",
                   "Copying FEEDBACK.FRM\n",
                   "Creating Configuration File\n",
                   "Organisers Name: ",
                   "Rally Name: ",
                   " Commission Percentage set to 10% \n",
                   " Commission Break set to \xC2\xA3"
                   "10 \n",
                   " Password set to the default password \n",
                   " Charge per item set to \xC2\xA3"
                   "0.50 \n",
                   " Use Printer = No \n\n",
                   " Use Configure to change these settings\n",
                   "Finished..\n",
                   ChangeDirectoryText(),
                   "Type KESBO to begin.\n"});
    // ExpectInOrder proves only that texts are present, so the absence of an error line needs its
    // own check.
    EXPECT_EQ(ScreenText().find("Cannot expand"), std::string::npos);
    // Comparing the whole vector also proves that the run paused exactly once, for 500
    // milliseconds.
    EXPECT_EQ(script_.delays, std::vector<int>{500});
    EXPECT_TRUE(script_.lines.empty()) << "the installer waits for Enter at the end";
    // The run ends in the installation directory.
    EXPECT_EQ(fs::current_path(), Installed());
}

TEST_F(InstallerRun, EveryStepHasItsColour) {
    MakeFloppy();
    ASSERT_EQ(Install("C:\\KESBO", 'A', "x", "y"), 0);
    ExpectColourBefore(installer::kLightBlue, "KESBO, Installation Program");
    ExpectColourBefore(installer::kWhite, "DIRECTORY TO INSTALL TO");
    ExpectColourBefore(installer::kYellow, "Installing KESBO");
    ExpectColourBefore(installer::kYellow, "Copying FEEDBACK.FRM");
    ExpectColourBefore(installer::kLightGreen, "Creating Configuration File");
    // The leading space belongs to the search text: left out, it would stand between the colour
    // and the text, and ExpectColourBefore accepts only CR and LF there.
    ExpectColourBefore(installer::kWhite, " Use Configure to change these settings");
    ExpectColourBefore(installer::kWhite, "Finished..");
}

TEST_F(InstallerRun, TheDefaultPasswordNeverReachesTheScreen) {
    MakeFloppy();
    ASSERT_EQ(Install("C:\\KESBO", 'A', "x", "y"), 0);
    // Searching for an empty string succeeds at position 0 of any text, so an empty password would
    // make the next check fail for a misleading reason.
    ASSERT_FALSE(DefaultPassword().empty());
    EXPECT_EQ(screen_.find(DefaultPassword()), std::string::npos);
    const std::string stored = DosLines(ReadBytes(Installed() / "KESBO.CFG"))[3];
    // The stored form must stay off the screen as well, not just the password itself.
    EXPECT_EQ(screen_.find(stored), std::string::npos);
}

TEST_F(InstallerRun, ASecondInstallationReplacesTheConfigurationAndKeepsTheData) {
    MakeFloppy();
    ASSERT_EQ(Install("C:\\KESBO", 'A', "First Organiser", "First Rally"), 0);
    WriteBytes(Installed() / "DATA" / "ITEM1.INF", "an item of the first rally\r\n");
    WriteBytes(Installed() / "ACCOUNTS.KES", "0\r\n0\r\n");
    // The new program differs in content and is shorter, 1024 bytes against 3072, so a copy that
    // left the old file's tail in place would be noticed.
    WriteBytes(floppy_ / "KESBO.EXE", std::string(1024, 'N'), 0755);
    screen_.clear();

    // The first run ended in the installation directory; the second starts from work_ again, as
    // the first did.
    fs::current_path(work_);
    ASSERT_EQ(Install("C:\\KESBO", 'a', "Second Organiser", "Second Rally"), 0);
    const std::vector<std::string> config = DosLines(ReadBytes(Installed() / "KESBO.CFG"));
    ASSERT_EQ(config.size(), 8u);
    EXPECT_EQ(config[0], "Second Organiser");
    EXPECT_EQ(config[1], "Second Rally");
    EXPECT_EQ(ReadBytes(Installed() / "KESBO.EXE"), std::string(1024, 'N'));
    EXPECT_EQ(ReadBytes(Installed() / "DATA" / "ITEM1.INF"), "an item of the first rally\r\n");
    EXPECT_EQ(ReadBytes(Installed() / "ACCOUNTS.KES"), "0\r\n0\r\n");
    ExpectInOrder({"Type KESBO to begin."});
}

TEST_F(InstallerRun, AMissingFileOnTheDiskEndsTheRun) {
    MakeFloppy();
    // LEDGR.EXE is fifth of the six, so four copies succeed before the failure and FEEDBACK.FRM
    // must never be tried.
    fs::remove(floppy_ / "LEDGR.EXE");
    ASSERT_EQ(Install("C:\\KESBO", 'A', "x", "y"), installer::kInstallFailed);
    // Which file, where it was looked for, and why.
    ExpectInOrder({"Copying LEDGR.EXE\n", "ERROR Try install again!\n",
                   "Cannot read A:\\LEDGR.EXE: " + std::string(std::strerror(ENOENT)) + ".\n",
                   "  A:\\LEDGR.EXE is ", "LEDGR.EXE\n"});
    ExpectColourBefore(installer::kYellow, "ERROR Try install again!");
    const std::string text = ScreenText();
    EXPECT_EQ(text.find("Copying FEEDBACK.FRM"), std::string::npos);
    EXPECT_EQ(text.find("Creating Configuration File"), std::string::npos);
    EXPECT_FALSE(fs::exists(Installed() / "KESBO.CFG"));
    // What was copied stays, and no archive was started.
    EXPECT_TRUE(fs::exists(Installed() / "WIPER.EXE"));
    EXPECT_TRUE(fs::exists(Installed() / "DATA" / "SAMPLS.EXE"));
    // HANDBK.EXE had been copied by then, so the missing text shows that archives are started only
    // after the whole table is copied.
    EXPECT_FALSE(fs::exists(Installed() / "DOCS" / "HANDBOOK.TXT"));
}

// A disk file the installing user may not read fails the installation with the system's
// reason; a read-only one is copied (the package's disk is all read-only files of root's).
TEST_F(InstallerRun, AFileTheUserMayNotReadFailsTheRunWithTheReason) {
    MakeFloppy();
    fs::permissions(floppy_ / "WIPER.EXE", fs::perms(0));
    // WIPER.EXE is skipped, or it would become readable again and the run would not fail.
    for (const auto& entry : fs::directory_iterator(floppy_)) {
        if (entry.path().filename() != "WIPER.EXE") fs::permissions(entry.path(), fs::perms(0444));
    }
    fs::permissions(floppy_, fs::perms(0555));
    // Other users need search permission on root_ to reach the two disks below it. disk_ then
    // changes owner, because the run has to create its directories there.
    fs::permissions(root_, fs::perms(0755));
    ASSERT_TRUE(testutil::GiveToNobody(disk_.string()));
    int code = -1;
    {
        // Root may read a file whatever its mode, so the run itself must be made without
        // privileges. The block ends directly after it, and the code is kept outside so that it
        // can be checked afterwards.
        testutil::ScopedUnprivileged nobody;
        code = Install("C:\\KESBO", 'A', "x", "y");
    }
    // Removing entries from a directory needs write permission on it, so the bit is put back for
    // the clean-up.
    fs::permissions(floppy_, fs::perms(0755));
    EXPECT_EQ(code, installer::kInstallFailed);
    ExpectInOrder({"Copying HANDBK.EXE\n", "Copying WIPER.EXE\n", "ERROR Try install again!\n",
                   "Cannot read A:\\WIPER.EXE: " + std::string(std::strerror(EACCES)) + ".\n",
                   "  A:\\WIPER.EXE is " + (floppy_ / "WIPER.EXE").string() + "\n"});
    EXPECT_EQ(ReadBytes(Installed() / "KESBO.EXE"), ReadBytes(floppy_ / "KESBO.EXE"));
    EXPECT_EQ(ReadBytes(Installed() / "DOCS" / "HANDBK.EXE"), ReadBytes(floppy_ / "HANDBK.EXE"));
    // The source could not be opened, and not even an empty target may be left behind.
    EXPECT_FALSE(fs::exists(Installed() / "WIPER.EXE"));
}

TEST_F(InstallerRun, AnArchiveThatCannotStartIsReportedAndTheRunGoesOn) {
    MakeFloppy();
    MakeUnstartable(floppy_ / "HANDBK.EXE");
    // An archive that does not start costs only its own contents: the run still counts as finished
    // and gives 0.
    ASSERT_EQ(Install("C:\\KESBO", 'A', "x", "y"), 0);
    ExpectInOrder({"Copying FEEDBACK.FRM\n", "Cannot expand HANDBK.EXE\n", "Creating Configuration File\n",
                   "Type KESBO to begin."});
    ExpectColourBefore(installer::kYellow, "Cannot expand HANDBK.EXE");
    EXPECT_EQ(ScreenText().find("Cannot expand SAMPLS.EXE"), std::string::npos);
    EXPECT_FALSE(fs::exists(Installed() / "DOCS" / "HANDBOOK.TXT"));
    EXPECT_TRUE(fs::exists(Installed() / "DATA" / "SAMPLES" / "README.TXT"));
    EXPECT_TRUE(fs::exists(Installed() / "KESBO.CFG"));
}

TEST_F(InstallerRun, EmptyNamesAndALowerCaseDirectoryAreWrittenAsTyped) {
    MakeFloppy();
    ASSERT_EQ(Install("c:\\kesbo", 'A', "", ""), 0);
    // The directory is created with the letters as typed, so the host path is kesbo in small
    // letters.
    const std::vector<std::string> config = DosLines(ReadBytes(disk_ / "kesbo" / "KESBO.CFG"));
    ASSERT_EQ(config.size(), 8u);
    // An empty name still takes up its line; without it the directory and everything after it
    // would move up.
    EXPECT_EQ(config[0], "");
    EXPECT_EQ(config[1], "");
    EXPECT_EQ(config[2], "c:\\kesbo\\DATA");
}

TEST_F(InstallerRun, ARelativeDirectoryIsInstalledBelowTheStartingDirectory) {
    MakeFloppy();
    ASSERT_EQ(Install("KESBO", 'A', "x", "y"), 0);
    // Expanding an archive changes the current directory. Both marks are in place only if KESBO is
    // taken relative to the starting directory each time, not to the one the first archive ran in.
    EXPECT_TRUE(fs::exists(work_ / "KESBO" / "DOCS" / "HANDBOOK.TXT"));
    EXPECT_TRUE(fs::exists(work_ / "KESBO" / "DATA" / "SAMPLES" / "README.TXT"));
    EXPECT_EQ(DosLines(ReadBytes(work_ / "KESBO" / "KESBO.CFG"))[2], "KESBO\\DATA");
    EXPECT_EQ(fs::current_path(), work_ / "KESBO");
}

TEST_F(InstallerRun, AConfigurationThatCannotBeCreatedEndsTheRun) {
    MakeFloppy();
    // A directory of that name stands where the file should go, so opening it for writing fails
    // even for root. The call creates C:\KESBO too, which the run then finds already present.
    fs::create_directories(Installed() / "KESBO.CFG");
    ASSERT_EQ(Install("C:\\KESBO", 'A', "x", "y"), installer::kInstallFailed);
    ExpectInOrder({" Use Configure to change these settings\n", "MAJOR ERROR: Cannot create KESBO.CFG!\n"});
    ExpectColourBefore(installer::kYellow, "MAJOR ERROR: Cannot create KESBO.CFG!");
    EXPECT_EQ(ScreenText().find("Finished.."), std::string::npos);
    EXPECT_TRUE(fs::exists(Installed() / "KESBO.EXE"));
}

TEST_F(InstallerRun, TheInputEndingAtTheDrivePromptCopiesNothing) {
    MakeFloppy();
    // No keys are given, so the first read at the drive prompt returns -1. Ending the input there
    // is not treated as a failed installation: the code is 0, and the directories, made before the
    // drive is asked for, remain.
    script_.lines = {"C:\\KESBO"};
    EXPECT_EQ(RunInstaller(script_.Console()), 0);
    EXPECT_TRUE(fs::is_directory(Installed() / "DATA"));
    EXPECT_FALSE(fs::exists(Installed() / "KESBO.EXE"));
}

// A directory that cannot be created is a fatal error: the report and its number as exit code.
TEST_F(InstallerRun, ADirectoryThatCannotBeCreatedIsFatal) {
    MakeFloppy();
    // The block runs in a child process whose error output is matched against the text, so the run
    // can end the program without ending the tests. The child works on the same host directories,
    // which are examined afterwards.
    EXPECT_EXIT(
        {
            os::console::SetOutputForTesting(nullptr);
            Install("C:\\NO\\SUCH", 'A', "x", "y");
        },
        [](int status) { return ExitedWithAnError(status); }, "Runtime error");
    // Only the last part of the answer is created, never a missing parent: with no C:\NO there,
    // C:\NO\SUCH fails and NO does not appear.
    EXPECT_FALSE(fs::exists(disk_ / "NO"));
}

TEST_F(InstallerRun, AnEmptyDirectoryAnswerIsAPathNotFound) {
    MakeFloppy();
    EXPECT_EXIT(
        {
            os::console::SetOutputForTesting(nullptr);
            Install("", 'A', "x", "y");
        },
        ::testing::ExitedWithCode(3), "Runtime error 3");
    // An empty answer must not be taken as the starting directory, which would put a DATA
    // directory into work_.
    EXPECT_FALSE(fs::exists(work_ / "DATA"));
}

}  // namespace
}  // namespace installer_test
