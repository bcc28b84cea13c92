#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "accounts/accounts_file.h"
#include "companions/wipe_journal.h"
#include "platform/os/console.h"
#include "platform/os/dos_path.h"
#include "printing/print_queue.h"
#include "settings/password.h"
#include "shell/load_settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

const std::string kClear = "\x1b[H\x1b[2J";
const std::string kRow2 = "\x1b[2;1H";

// A fresh current directory, which also stands for drive C:, with the console captured and
// the pauses recorded instead of waited.
class Start : public testing::Test {
protected:
    Start() {
        os::SetStartDirectory(dir_.path());
        os::ForgetDirectoryCache();
        os::console::SetOutputForTesting(&screen_);
    }
    ~Start() override { os::console::SetOutputForTesting(nullptr); }

    bool Load() {
        return LoadSettings(settings_, queue_, [this](int ms) { pauses_.push_back(ms); });
    }
    std::string Bytes(const std::string& name) const { return ReadBytes(dir_ / name); }
    void Put(const std::string& name, const std::string& bytes) const { WriteBytes(dir_ / name, bytes); }
    void PutAll() const {
        Put("KESBO.CFG", "Fred\r\nElvaston\r\nC:\r\n" + StorePassword("pw") + "\r\n0\r\n10\r\n0.5\r\n10\r\n");
        Put("PRINTER.CFG", "1\r\n3\r\n");
        Put("ACCOUNTS.KES", "0\r\n0\r\n");
    }

    testutil::TempDir dir_;
    testutil::ScopedChdir inside_{dir_.path()};
    testutil::ScopedEnv password_{"KESBO_DEFAULT_PASSWORD", "Stall Pass"};
    std::string screen_;
    std::vector<int> pauses_;
    TSettings settings_;
    PrintQueue queue_;
};

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    EXPECT_EQ(start, bytes.size()) << "the last line has no CR LF";
    return lines;
}

TEST_F(Start, InAnEmptyDirectoryCreatesAllThreeFiles) {
    ASSERT_TRUE(Load());
    EXPECT_EQ(screen_, kClear + "Cannot Open KESBO.CFG, Creating a new one\r\n" + kClear +        //
                           kClear + "Cannot open PRINTER.CFG, Creating New One\r\n" +             //
                           kClear + "ACCOUNTS.KES doesn't exist creating new one\r\n" + kClear +  //
                           kClear + "Checking ITEM DataBase, Please Wait.\r\n" + kRow2 + kClear);
    EXPECT_EQ(pauses_, (std::vector<int>{1000, 500, 500, 500}));

    const auto config = Lines(Bytes("KESBO.CFG"));
    ASSERT_EQ(config.size(), 8u);
    EXPECT_EQ(config[0], "Unknown Name");
    EXPECT_EQ(config[1], "Unknown");
    EXPECT_EQ(config[2], "C:");
    EXPECT_TRUE(IsStoredForm(config[3])) << config[3];
    EXPECT_TRUE(CheckPassword(config[3], "Stall Pass"));
    EXPECT_EQ(std::vector<std::string>(config.begin() + 4, config.end()),
              (std::vector<std::string>{"1", "10", "0.5", "10"}));
    EXPECT_EQ(Bytes("PRINTER.CFG"), "0\r\n0\r\n");
    EXPECT_EQ(Bytes("ACCOUNTS.KES"), "0\r\n0\r\n");

    // In memory the organiser is "Unknown"; the password is the one stored form of the file.
    const TConfig& c = settings_.config;
    EXPECT_EQ(c.OrganiserName, "Unknown");
    EXPECT_EQ(c.RallyName, "Unknown");
    EXPECT_EQ(c.FilePath, "C:");
    EXPECT_EQ(c.Password, config[3]);
    EXPECT_EQ(c.UsePrinter, 1);
    EXPECT_EQ(c.CommissionPercent, "10");
    EXPECT_EQ(c.ChargePerItem, "0.5");
    EXPECT_EQ(c.ChargeBreak, "10");
    EXPECT_EQ(settings_.printer.FormFeed, 0);
    EXPECT_EQ(settings_.printer.Margin, "0");
    EXPECT_EQ(settings_.lastItemNumber, 0);

    // The next save writes "Unknown" as the organiser's name.
    ASSERT_TRUE(SaveConfig(settings_.config));
    EXPECT_EQ(Lines(Bytes("KESBO.CFG"))[0], "Unknown");
}

TEST_F(Start, WithEveryFilePresentSaysOnlyThatItChecksTheItems) {
    PutAll();
    ASSERT_TRUE(Load());
    EXPECT_EQ(screen_, kClear + kClear + "Checking ITEM DataBase, Please Wait.\r\n" + kRow2 + kClear);
    EXPECT_EQ(pauses_, (std::vector<int>{500, 500}));
    EXPECT_EQ(settings_.config.OrganiserName, "Fred");
    EXPECT_EQ(settings_.config.UsePrinter, 0);
    EXPECT_TRUE(CheckPassword(settings_.config, "pw"));
    EXPECT_EQ(settings_.printer.FormFeed, 1);
    EXPECT_EQ(settings_.printer.Margin, "3");
}

TEST_F(Start, APlainPasswordWorksAndIsSavedInTheStoredForm) {
    PutAll();
    Put("KESBO.CFG", "Fred\r\nElvaston\r\nC:\r\nOld Secret \r\n0\r\n10\r\n0.5\r\n10\r\n");
    ASSERT_TRUE(Load());
    EXPECT_TRUE(IsStoredForm(settings_.config.Password));
    EXPECT_TRUE(CheckPassword(settings_.config, "Old Secret "));
    EXPECT_FALSE(CheckPassword(settings_.config, "Old Secret"));
    EXPECT_EQ(Lines(Bytes("KESBO.CFG"))[3], "Old Secret ");  // untouched until the next save

    ASSERT_TRUE(SaveConfig(settings_.config));
    const std::string saved = Bytes("KESBO.CFG");
    EXPECT_EQ(saved.find("Old Secret"), std::string::npos);
    EXPECT_EQ(Lines(saved)[3], settings_.config.Password);
    EXPECT_TRUE(CheckPassword(Lines(saved)[3], "Old Secret "));
}

TEST_F(Start, AnEmptyAccountsFileIsLeftAlone) {
    PutAll();
    Put("ACCOUNTS.KES", "");
    ASSERT_TRUE(Load());
    EXPECT_EQ(Bytes("ACCOUNTS.KES"), "");
    EXPECT_EQ(screen_.find("ACCOUNTS.KES"), std::string::npos);
}

TEST_F(Start, AConfigurationThatCanBeNeitherReadNorCreatedEndsTheStart) {
    std::filesystem::create_directory(dir_ / "KESBO.CFG");
    EXPECT_FALSE(Load());
    EXPECT_EQ(screen_, kClear + "Cannot Open KESBO.CFG, Creating a new one\r\n" + kClear +
                           "MAJOR ERROR: Cannot create KESBO.CFG either!\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "PRINTER.CFG"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "ACCOUNTS.KES"));
}

TEST_F(Start, APrinterFileThatCanBeNeitherReadNorCreatedEndsTheStart) {
    PutAll();
    std::filesystem::remove(dir_ / "PRINTER.CFG");
    std::filesystem::create_directory(dir_ / "PRINTER.CFG");
    std::filesystem::remove(dir_ / "ACCOUNTS.KES");
    EXPECT_FALSE(Load());
    EXPECT_EQ(screen_, kClear + kClear + "Cannot open PRINTER.CFG, Creating New One\r\n" +
                           "Cannot create file PRINER.CFG either!\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "ACCOUNTS.KES"));
}

// A settings file that is there but may not be read still holds the stall's settings: it is
// never replaced by the defaults, and the start ends with a word.
TEST_F(Start, AConfigurationTheUserMayNotReadIsKeptAndEndsTheStart) {
    PutAll();
    ::chmod(dir_.path().c_str(), 0777);
    ::chmod((dir_ / "KESBO.CFG").c_str(), 0);
    const std::string before = Bytes("KESBO.CFG");
    {
        testutil::ScopedUnprivileged user;
        EXPECT_FALSE(Load());
    }
    EXPECT_EQ(screen_, kClear + "MAJOR ERROR: Cannot read KESBO.CFG, it is left as it is!\r\n");
    EXPECT_EQ(Bytes("KESBO.CFG"), before);
    struct stat info {};
    ASSERT_EQ(::stat((dir_ / "KESBO.CFG").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0u);
    EXPECT_EQ(testutil::Entries(dir_.path()),
              (std::vector<std::string>{"ACCOUNTS.KES", "KESBO.CFG", "PRINTER.CFG"}));
}

TEST_F(Start, APrinterFileTheUserMayNotReadIsKeptAndEndsTheStart) {
    PutAll();
    std::filesystem::remove(dir_ / "ACCOUNTS.KES");
    ::chmod(dir_.path().c_str(), 0777);
    ::chmod((dir_ / "PRINTER.CFG").c_str(), 0);
    {
        testutil::ScopedUnprivileged user;
        EXPECT_FALSE(Load());
    }
    EXPECT_EQ(screen_, kClear + kClear + "MAJOR ERROR: Cannot read PRINTER.CFG, it is left as it is!\r\n");
    EXPECT_EQ(Bytes("PRINTER.CFG"), "1\r\n3\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "ACCOUNTS.KES"));
}

// A wipe stopped half-way (its journal still in the archive) leaves the event split between the
// archive and the item directory: the start ends with the state and the way out, and nothing is
// created or scanned.
TEST_F(Start, AHalfWipedRegisterEndsTheStartNamingTheState) {
    PutAll();
    std::filesystem::remove(dir_ / "PRINTER.CFG");
    std::filesystem::remove(dir_ / "ACCOUNTS.KES");
    Put("ITEM1.INF", "one\r\n");
    std::filesystem::create_directory(dir_ / "ARCHIVE-20240601-173000");
    WriteBytes(dir_ / "ARCHIVE-20240601-173000/ITEM2.INF", "two\r\n");
    int error = 0;
    ASSERT_TRUE(companions::WriteJournal("C:\\ARCHIVE-20240601-173000", {"ITEM1.INF", "ITEM2.INF"}, error));
    EXPECT_FALSE(Load());
    EXPECT_NE(screen_.find("A wipe into C:\\ARCHIVE-20240601-173000 was stopped half-way:\r\n"),
              std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find("  1 of its 2 record files are in the archive, 1 still in C:.\r\n"),
              std::string::npos)
        << screen_;
    EXPECT_TRUE(screen_.ends_with("Run WIPER to finish or undo that wipe; then KESBO can start.\r\n"))
        << screen_;
    EXPECT_EQ(screen_.find("Checking ITEM DataBase"), std::string::npos) << screen_;
    EXPECT_EQ(testutil::Entries(dir_.path()),
              (std::vector<std::string>{"ARCHIVE-20240601-173000", "ITEM1.INF", "KESBO.CFG"}));
    // Once WIPER is done with it, the start goes on as ever.
    companions::RemoveJournal("C:\\ARCHIVE-20240601-173000");
    screen_.clear();
    EXPECT_TRUE(Load()) << screen_;
}

// A settings file broken off while it was written (every cut of a real one, 0 bytes included)
// or with a password line cut short is damaged: the start ends with a word, the file stays byte
// for byte as it is and nothing else is made.
TEST_F(Start, ADamagedSettingsFileIsLeftAsItIsAndEndsTheStart) {
    PutAll();
    const std::string config = Bytes("KESBO.CFG");
    const std::string printer = Bytes("PRINTER.CFG");
    struct Damaged {
        std::string name;
        std::string bytes;
        std::string message;
    };
    std::vector<Damaged> cases;
    for (std::size_t cut = 0; cut < config.size(); ++cut)
        cases.push_back(
            {"KESBO.CFG", config.substr(0, cut), "MAJOR ERROR: KESBO.CFG is damaged, it is left as it is!"});
    for (std::size_t cut = 0; cut < printer.size(); ++cut)
        cases.push_back({"PRINTER.CFG", printer.substr(0, cut),
                         "MAJOR ERROR: PRINTER.CFG is damaged, it is left as it is!"});
    // Eight whole lines, but the stored form of line 4 lost its end: the cut text is no password.
    const std::size_t line4 = config.find("PBKDF2");
    const std::size_t line5 = config.find("\r\n", line4);
    for (std::size_t keep : {std::size_t{14}, std::size_t{60}, line5 - line4 - 1})
        cases.push_back({"KESBO.CFG", config.substr(0, line4 + keep) + config.substr(line5) + "extra\r\n",
                         "MAJOR ERROR: KESBO.CFG is damaged, it is left as it is!"});
    std::filesystem::remove(dir_ / "ACCOUNTS.KES");
    for (const Damaged& c : cases) {
        Put("KESBO.CFG", config);
        Put("PRINTER.CFG", printer);
        Put(c.name, c.bytes);
        screen_.clear();
        EXPECT_FALSE(Load()) << c.name << " " << c.bytes.size();
        EXPECT_NE(screen_.find(c.message + "\r\n"), std::string::npos) << screen_;
        EXPECT_EQ(screen_.find("Creating"), std::string::npos) << screen_;
        EXPECT_EQ(Bytes(c.name), c.bytes);
        EXPECT_EQ(Bytes(c.name == "KESBO.CFG" ? "PRINTER.CFG" : "KESBO.CFG"),
                  c.name == "KESBO.CFG" ? printer : config);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "ACCOUNTS.KES"));
    }
    // The whole files, and a plain password that only starts like the tag, still start.
    PutAll();
    EXPECT_TRUE(Load()) << screen_;
    Put("KESBO.CFG", "Fred\r\nElvaston\r\nC:\r\nPBKDF2-SHA\r\n0\r\n10\r\n0.5\r\n10\r\n");
    EXPECT_TRUE(Load()) << screen_;
    EXPECT_TRUE(CheckPassword(settings_.config, "PBKDF2-SHA"));
}

// A settings file that is a link to a file that is gone names the stall's settings all the
// same: it is never replaced by a fresh default file.
TEST_F(Start, ASettingsLinkThatLeadsNowhereEndsTheStart) {
    for (const std::string name : {"KESBO.CFG", "PRINTER.CFG"}) {
        PutAll();
        std::filesystem::remove(dir_ / name);
        std::filesystem::create_symlink(dir_ / ("elsewhere/" + name), dir_ / name);
        os::ForgetDirectoryCache();
        screen_.clear();
        EXPECT_FALSE(Load()) << name;
        EXPECT_NE(screen_.find("MAJOR ERROR: " + name + " links to a missing file, it is left as it is!\r\n"),
                  std::string::npos)
            << screen_;
        EXPECT_TRUE(std::filesystem::is_symlink(dir_ / name));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "elsewhere"));
        std::filesystem::remove(dir_ / name);
    }
}

TEST_F(Start, EmptiesThePrintQueue) {
    PutAll();
    for (int n = 0; n < 450; ++n) queue_.QueueLine("old");
    ASSERT_TRUE(Load());
    EXPECT_FALSE(queue_.Waiting());
    EXPECT_EQ(queue_.WaitingCount(), 0u);
}

TEST_F(Start, FindsTheHighestItemOrReclaimFile) {
    PutAll();
    Put("ITEM3.INF", "x\r\n");
    Put("REC7.INF", "x\r\n");
    Put("SOLD9.INF", "x\r\n");
    ASSERT_TRUE(Load());
    EXPECT_EQ(settings_.lastItemNumber, 7);
    EXPECT_EQ(screen_,
              kClear + kClear + "Checking ITEM DataBase, Please Wait.\r\n" + kRow2 + "3  7  " + kClear);
}

// The scan alone, over a data directory named by its host path.
class Scan : public Start {
protected:
    void SetUp() override {
        std::filesystem::create_directory(data_);
        settings_.config.FilePath = data_;
    }
    void Touch(const std::string& name) const { WriteBytes(data_ + "/" + name, ""); }
    std::string data_ = dir_ / "DATA";
};

TEST_F(Scan, ASoldFileAloneIsNoNumberInUse) {
    Touch("SOLD30.INF");
    settings_.lastItemNumber = 12;
    ScanItemFiles(settings_);
    EXPECT_EQ(settings_.lastItemNumber, 0);
    EXPECT_EQ(screen_, "");
}

TEST_F(Scan, LooksAtNumbersOneTo500Only) {
    Touch("ITEM0.INF");
    Touch("ITEM500.INF");
    Touch("REC501.INF");
    Touch("ITEM012.INF");
    ScanItemFiles(settings_);
    EXPECT_EQ(settings_.lastItemNumber, 500);
    EXPECT_EQ(screen_, "500  ");
}

TEST_F(Scan, MatchesNamesWithoutRegardToLetterCase) {
    Touch("item4.inf");
    Touch("Rec11.Inf");
    ScanItemFiles(settings_);
    EXPECT_EQ(settings_.lastItemNumber, 11);
    EXPECT_EQ(screen_, "4  11  ");
}

TEST_F(Scan, AMissingDirectoryFindsNothing) {
    settings_.config.FilePath = dir_ / "NOWHERE";
    ScanItemFiles(settings_);
    EXPECT_EQ(settings_.lastItemNumber, 0);
}

TEST_F(Scan, ANumberWithBothFilesIsWrittenOnce) {
    Touch("ITEM2.INF");
    Touch("REC2.INF");
    ScanItemFiles(settings_);
    EXPECT_EQ(screen_, "2  ");
}

// The last screen clear reaches the terminal when LoadSettings returns, not later when some
// other output happens to flush the console. The start runs in a child whose output is a pipe
// (so fully buffered) and which then waits, with the pauses skipped (they flush).
TEST(StartOutput, IsOnTheTerminalWhenLoadSettingsReturns) {
    testutil::TempDir dir;
    WriteBytes(dir / "KESBO.CFG",
               "Fred\r\nElvaston\r\nC:\r\n" + StorePassword("pw") + "\r\n0\r\n10\r\n0.5\r\n10\r\n");
    WriteBytes(dir / "PRINTER.CFG", "1\r\n3\r\n");
    WriteBytes(dir / "ACCOUNTS.KES", "0\r\n0\r\n");
    int out[2], hold[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(hold[1]);
        if (::chdir(dir.path().c_str()) != 0) ::_exit(2);
        os::SetStartDirectory(dir.path());
        TSettings settings;
        PrintQueue queue;
        if (!LoadSettings(settings, queue, [](int) {})) ::_exit(3);
        char byte;
        [[maybe_unused]] const ssize_t ignored = ::read(hold[0], &byte, 1);  // until the parent has looked
        ::_exit(0);
    }
    ::close(out[1]);
    ::close(hold[0]);
    std::string seen;
    const std::string last = "Checking ITEM DataBase, Please Wait.\r\n" + kRow2 + kClear;
    while (seen.size() < last.size() || seen.compare(seen.size() - last.size(), last.size(), last) != 0) {
        pollfd wait{out[0], POLLIN, 0};
        if (::poll(&wait, 1, 10000) <= 0) break;  // nothing more within the deadline
        char buffer[4096];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(seen, kClear + kClear + last);
    ::close(hold[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(out[0]);
}

}  // namespace
