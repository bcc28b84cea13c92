// The wiper on fixture installations: the password and the confirmation guard it, the archive
// holds every record file byte for byte and the old accounts, the next start finds no item,
// and a failure at any step leaves every file where it was.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "companions/ledger.h"
#include "companions/tests/companions_fixture.h"
#include "companions/wiper.h"
#include "items/corrections.h"
#include "items/item_operations.h"
#include "items/record_files.h"
#include "items/till_presence.h"
#include "items/till_state.h"
#ifndef _WIN32
#include "platform/os/tests/other_process.h"
#endif
#include "platform/os/tests/dos_lines.h"
#include "printing/print_queue.h"
#include "settings/password.h"
#include "shell/load_settings.h"

namespace companions_test {
namespace {

using companions::RunWiper;
using testutil::DosLines;

// Runs the wiper from start to end on a small installation under root_. A test writes the files,
// puts the operator's answers in keyboard_, lets RunWiper work, then compares the returned status,
// the text in screen_ and a Snapshot of the whole tree with what it expects. The snapshots are
// what prove "nothing changed": a file left behind, lost or altered by a single byte makes the two
// maps differ.
class WiperTest : public CompanionsTest {
protected:
    // Picks the record files out of a Snapshot and drops the "DATA/" in front, so that the result
    // can be compared with the contents of an archive. A name with a further slash lies in a
    // subdirectory, or is one, and is passed over: "DATA/ITEM1.INF" becomes "ITEM1.INF", while
    // "DATA/" + kArchive + "/ITEM1.INF" is skipped.
    std::map<std::string, std::string> RecordFiles(const std::map<std::string, std::string>& tree) {
        std::map<std::string, std::string> records;
        for (const auto& [name, bytes] : tree) {
            const std::string prefix = "DATA/";
            if (name.rfind(prefix, 0) != 0 || name.find('/', prefix.size()) != std::string::npos) continue;
            const std::string file = name.substr(prefix.size());
            // The entry "DATA/" of the directory itself leaves an empty name here. The three named
            // files live beside the records but are not part of an event, so a wipe must leave
            // them in DATA.
            if (!file.empty() && file != "FEEDBACK.FRM" && file != "NOTES.TXT" && file != "KESBO.LCK")
                records[file] = bytes;
        }
        return records;
    }

    // One run of the wiper with all its answers typed ahead, one per line. The input is replaced
    // on each call, so answers an earlier run did not read are gone, but screen_ keeps growing: a
    // test that looks for the text of a second run clears it first. The time given is fixed, which
    // makes the archive's name the known kArchive.
    int Wipe(const std::string& typed) {
        keyboard_ = typed;
        return RunWiper(kEventEnd);
    }

    // Reads the configuration afresh and scans the item files into new settings, so nothing
    // remembered from before the wipe can colour the answer. The result is the highest item number
    // found, 12 for the files of WriteEvent, and 0 when no item is left.
    std::int16_t LastItemNumberAtStart() {
        TSettings settings;
        EXPECT_TRUE(ReadConfigFile(settings.config));
        ScanItemFiles(settings);
        return settings.lastItemNumber;
    }
};

TEST_F(WiperTest, AWrongPasswordChangesNothing) {
    WriteEvent();
    const auto before = Snapshot(root_);
    // The password in the fixture's configuration is SECRET, so this one differs in case alone.
    // WIPE is waiting in the input as well: if the check let the wrong password through, the wipe
    // would really happen and the snapshots would differ.
    EXPECT_EQ(Wipe("secret\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_EQ(Snapshot(root_), before);
    // Six asterisks for the six letters of the typed word, then the refusal and the closing line
    // directly after it.
    EXPECT_NE(screen_.find("Password: ******\r\nIncorrect Password!\r\nNothing changed.\r\n"),
              std::string::npos)
        << screen_;
    EXPECT_EQ(screen_.find("secret"), std::string::npos) << "the typed password is never shown";
    // The confirmation must not even be asked for once the password has failed.
    EXPECT_EQ(screen_.find("Type WIPE"), std::string::npos);
}

#ifndef _WIN32
// A till still running on the register (a real other process holding its place in KESBO.LCK)
// keeps WIPER out before the password; once the till has ended the wipe goes ahead.
TEST_F(WiperTest, ATillStillRunningKeepsTheWipeOut) {
    WriteEvent();
    const auto before = Snapshot(root_);
    auto till = std::make_unique<testutil::OtherProcess>([](const auto& report) {
        HoldTillPresence("C:\\DATA");
        // The report goes out after the place is held. Sent earlier, it would let the wiper start
        // before the lock exists, and the test would pass or fail by chance.
        report("running");
        testutil::StayUntilKilled();
    });
    // Waits for the other process to hold its place before the wiper is tried.
    ASSERT_EQ(till->NextLine(), "running");
    // Both answers are the right ones, so the running till is the one thing that can stop this
    // wipe.
    EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_EQ(Snapshot(root_), before);
    EXPECT_NE(screen_.find("A till is still running on this register.\r\nNothing changed.\r\n"),
              std::string::npos)
        << screen_;
    EXPECT_EQ(screen_.find("Password:"), std::string::npos);

    till.reset();  // the till ends
    // The refusal of the first run is still in the text and would confuse the message shown if the
    // second run fails.
    screen_.clear();
    EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeDone) << screen_;
}
#endif

// A lock file that cannot be one (a directory in its place) stops the wiper before the
// password, as it stops every till operation.
TEST_F(WiperTest, ALockFileThatIsNoLockKeepsTheWipeOut) {
    WriteEvent();
    // create_directory fails where a plain file has the name, so such a file has to go first;
    // remove does no harm if there is none.
    fs::remove(Data() / "KESBO.LCK");
    fs::create_directory(Data() / "KESBO.LCK");
    const auto before = Snapshot(root_);
    EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_EQ(Snapshot(root_), before);
    EXPECT_NE(screen_.find(
                  "Cannot lock the item files: C:\\DATA\\KESBO.LCK is a directory.\r\nNothing changed.\r\n"),
              std::string::npos)
        << screen_;
    EXPECT_EQ(screen_.find("Password:"), std::string::npos);
}

TEST_F(WiperTest, AnythingButTheWordChangesNothing) {
    // The word has to match exactly: lower case, a blank after it, an empty line and another word
    // are all refusals. The empty answer is typed as "SECRET\n\n", that is, the Enter key alone at
    // the confirmation.
    for (const char* answer : {"wipe", "WIPE ", "", "no"}) {
        // The event is written anew for each answer, so a wipe let through by one answer cannot
        // spoil the starting point of the next.
        WriteEvent();
        const auto before = Snapshot(root_);
        screen_.clear();
        EXPECT_EQ(Wipe(std::string("SECRET\n") + answer + "\n"), companions::kWipeNothingChanged) << answer;
        EXPECT_EQ(Snapshot(root_), before) << answer;
        EXPECT_NE(screen_.find("Type WIPE to go ahead, anything else to stop: "), std::string::npos);
        EXPECT_NE(screen_.find("Nothing changed.\r\n"), std::string::npos);
    }
}

TEST_F(WiperTest, TheArchiveHoldsEveryRecordFileAndTheOldAccounts) {
    WriteEvent();
    const auto before = Snapshot(root_);
    ASSERT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeDone) << screen_;

    const auto after = Snapshot(root_);
    std::map<std::string, std::string> archived;
    for (const auto& [name, bytes] : after) {
        const std::string prefix = "DATA/" + kArchive + "/";
        // The archive directory has an entry of its own in the snapshot, with a slash at the end;
        // it equals the prefix and is no archived file.
        if (name.rfind(prefix, 0) == 0 && name != prefix) archived[name.substr(prefix.size())] = bytes;
    }
    auto expected = RecordFiles(before);
    // Fixes the size of the event independently of the wiper, so that an empty list on both sides
    // cannot pass for a match. The message checked below counts the same 8.
    EXPECT_EQ(expected.size(), 8u);
    expected["ACCOUNTS.KES"] = before.at("ACCOUNTS.KES");
    // Equality in both directions: a record file missing from the archive fails, and so does an
    // extra one, such as a WIPER.JNL left behind by a wipe that did finish.
    EXPECT_EQ(archived, expected);

    // Nothing else moved; the accounts start again at zero.
    auto stayed = before;
    // Builds the expected tree from the old one: take out the record files, put the reset accounts
    // in place, then add the archive directory and its contents. Comparing that with the real tree
    // covers files nobody thought of naming, for instance a stray temporary file.
    for (const auto& [name, bytes] : RecordFiles(before)) stayed.erase("DATA/" + name);
    stayed["ACCOUNTS.KES"] = "0\r\n0\r\n";
    // A directory appears in a snapshot as its name with a slash at the end and no bytes.
    stayed["DATA/" + kArchive + "/"] = "";
    for (const auto& [name, bytes] : archived) stayed["DATA/" + kArchive + "/" + name] = bytes;
    EXPECT_EQ(after, stayed);

    EXPECT_NE(screen_.find("8 record files moved to C:\\DATA\\" + kArchive + ".\r\n"), std::string::npos)
        << screen_;
    EXPECT_EQ(LastItemNumberAtStart(), 0);
}

// An ACCOUNTS.KES that is a link into another directory: the archive keeps a copy of the old
// totals, and the reset is written to the file the link points at; the link stays a link.
TEST_F(WiperTest, TheResetOfALinkedAccountsFileGoesToItsTargetAndTheLinkStays) {
    WriteEvent();
    testutil::TempDir elsewhere("kesbo-link-target");
    const std::string old = ReadBytes(root_ / "ACCOUNTS.KES");
    // The real file moves out of the installation and the link takes its place under the old name.
    // Writing the reset by renaming a new file over ACCOUNTS.KES would replace the link and leave
    // the target with the old totals.
    fs::rename(root_ / "ACCOUNTS.KES", elsewhere / "accounts.kes");
    fs::create_symlink(elsewhere / "accounts.kes", root_ / "ACCOUNTS.KES");
    ASSERT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeDone) << screen_;
    EXPECT_TRUE(fs::is_symlink(root_ / "ACCOUNTS.KES"));
    EXPECT_EQ(ReadBytes(elsewhere / "accounts.kes"), "0\r\n0\r\n");
    EXPECT_EQ(ReadBytes(Data() / kArchive / "ACCOUNTS.KES"), old);
    // Nothing else may remain beside the target, such as a temporary file from writing the new
    // totals.
    EXPECT_EQ(testutil::Entries(elsewhere.path()), std::vector<std::string>{"accounts.kes"});
}

// A reclaim is written for whatever number was typed, "£5" too: its name on the disk is not
// plain ASCII, and it is found, moved and listed under that very name.
TEST_F(WiperTest, ARecordFileWithAPoundSignInItsNameIsArchivedUnderThatName) {
    WriteEvent();
    const fs::path pound(u8"REC\u00A35.INF");
    WriteBytes(Data() / pound, DosText({"Reclaimed at  2:15:00 p.m."}));
    ASSERT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeDone) << screen_;
    EXPECT_EQ(ReadBytes(Data() / kArchive / pound), DosText({"Reclaimed at  2:15:00 p.m."}));
    EXPECT_FALSE(fs::exists(Data() / pound));
    // The 8 files of the event and this one make 9. A name that was dropped because it could not
    // be converted would show here as 8.
    EXPECT_NE(screen_.find("9 record files moved to C:\\DATA\\" + kArchive + ".\r\n"), std::string::npos)
        << screen_;
}

TEST_F(WiperTest, TheMainProgramsStartAfterAWipeFindsNoItem) {
    WriteEvent();
    // Shows that the scan does find the items before the wipe; without it, the 0 further down
    // could come from a scan that finds nothing at any time.
    ASSERT_EQ(LastItemNumberAtStart(), 12);
    ASSERT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeDone) << screen_;
    TSettings settings;
    PrintQueue queue;
    // Text from the wiper mentions ACCOUNTS.KES too, so the check at the end has to see the output
    // of LoadSettings alone.
    screen_.clear();
    ASSERT_TRUE(LoadSettings(settings, queue, [](int) {}));
    EXPECT_EQ(settings.lastItemNumber, 0);
    // The wipe leaves an accounts file holding zeros, not a gap, so the start has no missing file
    // to report.
    EXPECT_EQ(screen_.find("ACCOUNTS.KES doesn't exist"), std::string::npos);
}

TEST_F(WiperTest, AStoredPasswordIsCheckedAndTheConfigurationStaysAsItWas) {
    WriteEvent();
    // Replaces the configuration with one whose password line is in the stored form, not plain
    // text.
    WriteConfig("10", "0.5", "10", StorePassword("Rally Day"));
    const std::string config = ReadBytes(root_ / "KESBO.CFG");
    // The stored form tells upper from lower case just as a plain password does. No confirmation
    // is typed, since the run must end before it.
    ASSERT_EQ(Wipe("rally day\n"), companions::kWipeNothingChanged);
    ASSERT_EQ(Wipe("Rally Day\nWIPE\n"), companions::kWipeDone) << screen_;
    // A successful check must not rewrite the line, for example with a new salt: the file is the
    // same to the last byte.
    EXPECT_EQ(ReadBytes(root_ / "KESBO.CFG"), config);
}

// A stored form with a low count (an older file's) is checked with its own count; one above
// 10,000,000 matches nothing. The digests are the right ones for their counts (Python's hashlib).
TEST_F(WiperTest, AStoredFormIsCheckedWithItsOwnCount) {
    const std::string salt = "000102030405060708090a0b0c0d0e0f";
    WriteEvent();
    // One above the limit of 10,000,000. The digest fits the password, so the count is the sole
    // reason for the refusal; a stored line with a huge count could otherwise keep the program
    // computing for a very long time.
    WriteConfig("10", "0.5", "10",
                "PBKDF2-SHA256:10000001:" + salt +
                    ":2b387e5eb41782dbb065f61e6f84e29f34fc0c742a7269e524b4941a599d9066");
    EXPECT_EQ(Wipe("TOPSAIL\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_NE(screen_.find("Incorrect Password!"), std::string::npos) << screen_;
    // The same password and salt with a count of 999. A check that used a fixed count in place of
    // the one in the line would arrive at another digest and refuse.
    WriteConfig(
        "10", "0.5", "10",
        "PBKDF2-SHA256:999:" + salt + ":7771522b71aa37a97aad7d4a4558526fe2d6c3fc95d18ab81e3b1497ffc83305");
    const std::string config = ReadBytes(root_ / "KESBO.CFG");
    EXPECT_EQ(Wipe("TOPSAIL\nWIPE\n"), companions::kWipeDone) << screen_;
    // The low count stays in the file; a correct password does not raise it.
    EXPECT_EQ(ReadBytes(root_ / "KESBO.CFG"), config);
}

// A KESBO.CFG broken off at any byte, or whose password line was cut, is refused as the main
// program refuses it, before the password is asked and with nothing changed.
TEST_F(WiperTest, ADamagedConfigurationIsRefusedAtEveryCut) {
    WriteEvent();
    WriteConfig("10", "0.5", "10", StorePassword("SECRET"));
    const std::string whole = ReadBytes(root_ / "KESBO.CFG");
    std::vector<std::string> damaged;
    // Every proper beginning of the file, from no bytes at all to all but the last one. The longer
    // cuts matter most: they still hold a readable password line, and the last of them lacks a
    // single byte.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) damaged.push_back(whole.substr(0, cut));
    // The password is the fourth line; the search for its stored form gives where it starts, and
    // the next line end after that gives where it stops.
    const std::size_t line4 = whole.find("PBKDF2");
    const std::size_t line5 = whole.find("\r\n", line4);
    // Takes the last character off the password line but keeps its line end and everything after
    // it. All eight lines are then still there, so counting them cannot reveal the damage; the
    // stored form itself has to be checked.
    damaged.push_back(whole.substr(0, line5 - 1) + whole.substr(line5));
    for (const std::string& bytes : damaged) {
        WriteBytes(root_ / "KESBO.CFG", bytes);
        const auto before = Snapshot(root_);
        screen_.clear();
        EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged) << bytes.size();
        EXPECT_NE(screen_.find("KESBO.CFG is damaged: "), std::string::npos) << screen_;
        // The password must not be asked for here: with a cut stored form, no typed word could be
        // judged rightly.
        EXPECT_EQ(screen_.find("Password"), std::string::npos) << screen_;
        EXPECT_EQ(Snapshot(root_), before);
    }
}

TEST_F(WiperTest, AnArchiveOfTheSameSecondGetsASuffix) {
    WriteEvent();
    // The plain name and the one with -2 are taken already, so the next free one is -3.
    fs::create_directories(Data() / kArchive);
    fs::create_directories(Data() / (kArchive + "-2"));
    ASSERT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeDone) << screen_;
    EXPECT_TRUE(fs::exists(Data() / (kArchive + "-3") / "ITEM1.INF"));
    // An archive already there is neither filled nor removed, even when it is empty.
    EXPECT_TRUE(fs::is_empty(Data() / kArchive));
}

TEST_F(WiperTest, WithoutAnAccountsFileTheWipeMakesANewOne) {
    WriteEvent();
    fs::remove(root_ / "ACCOUNTS.KES");
    ASSERT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeDone) << screen_;
    EXPECT_EQ(ReadBytes(root_ / "ACCOUNTS.KES"), "0\r\n0\r\n");
    // An absent file is not archived as an empty one: the archive would then claim totals that
    // were never kept.
    EXPECT_FALSE(fs::exists(Data() / kArchive / "ACCOUNTS.KES"));
    EXPECT_NE(screen_.find("There was no ACCOUNTS.KES to keep"), std::string::npos);
}

TEST_F(WiperTest, AnEmptyRegisterStillResetsTheAccounts) {
    // A register with a configuration and accounts but no items. Having no record file to move is
    // no reason to skip the archive, because the old totals still need a place before they are set
    // to zero.
    WriteConfig();
    WriteAccounts(" 5.0000000000E-01", " 5.0000000000E-01");
    ASSERT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeDone) << screen_;
    EXPECT_EQ(ReadBytes(Data() / kArchive / "ACCOUNTS.KES"),
              DosText({" 5.0000000000E-01", " 5.0000000000E-01"}));
    EXPECT_EQ(ReadBytes(root_ / "ACCOUNTS.KES"), "0\r\n0\r\n");
}

TEST_F(WiperTest, NoConfigurationOrNoItemFileDirectoryEndsBeforeThePassword) {
    // The fixture starts without a KESBO.CFG, so this first run has no password to compare with.
    EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_NE(screen_.find("Cannot open KESBO.CFG"), std::string::npos);

    screen_.clear();
    WriteConfig();
    fs::remove_all(Data());
    EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged);
    // The message gives the path as the operator knows it, with the drive and backslashes, not the
    // path of the directory on the host.
    EXPECT_NE(screen_.find("The item file directory C:\\DATA does not exist.\r\n"), std::string::npos);
    EXPECT_EQ(screen_.find("Password"), std::string::npos);
}

TEST_F(WiperTest, AnAccountsFileThatCannotBeCopiedPutsEveryFileBack) {
    WriteEvent();
    fs::remove(root_ / "ACCOUNTS.KES");
    fs::create_directories(root_ / "ACCOUNTS.KES");  // there, but no file to copy
    // Taken after the directory has been put in place of the file, so the comparison also requires
    // that directory to survive and the new archive directory to be gone.
    const auto before = Snapshot(root_);
    EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_EQ(Snapshot(root_), before);
    // The record files are moved before the accounts are copied, so this failure comes with the
    // moves already made. That makes it a test of the way back: all of them have to return to
    // DATA.
    EXPECT_NE(screen_.find("Cannot keep a copy of ACCOUNTS.KES in C:\\DATA\\" + kArchive), std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find("Every file is back where it was: nothing changed.\r\n"), std::string::npos);
}

// ---- What the operator is told before the confirmation ---------------------------------------

TEST_F(WiperTest, TheConfirmationFollowsTheItemsOnSaleAndTheLedgersAge) {
    struct Case {
        const char* name;
        int ledgerAge;  // seconds before the newest record file; 0 = no ledger; < 0 = after it
        std::string ledgerLine;
    };
    // The line names the newest record file, which is why the test makes sure below which one that
    // is.
    const std::string older =
        "LEDGER.TXT is older than the newest record file, ITEM12.INF: run LEDGR again to "
        "settle the event as it stands.\r\n";
    for (const Case& c :
         {Case{"NoLedger", 0, "There is no LEDGER.TXT: the event has not been settled with LEDGR.\r\n"},
          Case{"OlderLedger", 60, older},
          Case{"NewerLedger", -60,
               "LEDGER.TXT was written after the last change to the record "
               "files.\r\n"}}) {
        WriteEvent();
        // The files of the event are written within moments of each other, too close to say which
        // is newest. An hour added to ITEM12.INF settles it and leaves the 60 seconds either way
        // well clear of the other files.
        const auto newest = fs::last_write_time(Data() / "ITEM12.INF") + std::chrono::hours(1);
        fs::last_write_time(Data() / "ITEM12.INF", newest);
        // Clears away the ledger of the case before, so that a case with age 0 really has none.
        fs::remove(root_ / "LEDGER.TXT");
        if (c.ledgerAge != 0) {
            WriteBytes(root_ / "LEDGER.TXT", "ledger\r\n");
            // The age is subtracted, so 60 gives a ledger a minute older than the newest file, and
            // -60 gives one a minute younger.
            fs::last_write_time(root_ / "LEDGER.TXT", newest - std::chrono::seconds(c.ledgerAge));
        }
        screen_.clear();
        // The answer "no" stops the run after everything has been told, which leaves the wipe
        // itself out of this test.
        EXPECT_EQ(Wipe("SECRET\nno\n"), companions::kWipeNothingChanged) << c.name;
        // Items 12 (no sale or reclaim file) and 7 (a lower-case name) are neither sold nor reclaimed.
        const std::string told =
            "2 items are still on sale: not sold, and not yet handed back to the owner.\r\n" + c.ledgerLine;
        const std::size_t at = screen_.find(told);
        EXPECT_NE(at, std::string::npos) << c.name << "\n" << screen_;
        // The operator has to read this before deciding, so its place in the text counts, not just
        // its presence.
        EXPECT_LT(at, screen_.find("Type WIPE to go ahead")) << c.name;
        // Empties DATA for the next case, so that the changed file time does not carry over.
        fs::remove_all(Data());
        fs::create_directories(Data());
    }
}

// Only a plain file with something in it is a ledger, however new: a directory, a FIFO or an
// empty file under the name once counted as "written after the last change".
TEST_F(WiperTest, ALedgerThatIsNoPlainFileOrIsEmptyIsNoLedger) {
    struct Case {
        const char* name;
        std::string ledgerLine;
    };
    std::vector<Case> cases{
        {"Directory",
         "LEDGER.TXT is a directory, not a ledger: the event has not been settled with LEDGR.\r\n"},
        {"Empty", "LEDGER.TXT is empty: the event has not been settled with LEDGR.\r\n"}};
#ifndef _WIN32
    // mkfifo belongs to POSIX, so this case is added where the call exists.
    cases.push_back(
        {"Fifo",
         "LEDGER.TXT is not a plain file, not a ledger: the event has not been settled with LEDGR.\r\n"});
#endif
    for (const Case& c : cases) {
        WriteEvent();
        // remove_all takes away a directory as well as a file, whichever is there.
        fs::remove_all(root_ / "LEDGER.TXT");
        const std::string name = c.name;
        if (name == "Directory") fs::create_directory(root_ / "LEDGER.TXT");
        if (name == "Empty") WriteBytes(root_ / "LEDGER.TXT", "");
#ifndef _WIN32
        if (name == "Fifo") {
            // Opening a FIFO for reading waits until someone writes to it. The wiper therefore has
            // to look at what kind of file this is before opening it, or the test would hang here.
            ASSERT_EQ(::mkfifo((root_ / "LEDGER.TXT").c_str(), 0644), 0);
        }
#endif
        screen_.clear();
        EXPECT_EQ(Wipe("SECRET\nno\n"), companions::kWipeNothingChanged) << c.name;
        EXPECT_NE(screen_.find(c.ledgerLine), std::string::npos) << c.name << "\n" << screen_;
        // The file was made after the records, so its time alone would count as up to date; the
        // kind and the size have to decide first.
        EXPECT_EQ(screen_.find("written after the last change"), std::string::npos) << c.name;
        fs::remove_all(root_ / "LEDGER.TXT");
        fs::remove_all(Data());
        fs::create_directories(Data());
    }
}

TEST_F(WiperTest, NoItemOnSaleIsSaidSo) {
    WriteConfig();
    // Item 1 has a sold file and item 2 a reclaim file, which are the two ways an item stops being
    // on sale. Nothing is left to count, and the text is a sentence of its own, not "0 items".
    WriteItem("1", "John Smith", "G4ABC", "Rig");
    WriteSold("1", "50");
    WriteItem("2", "John Smith", "G4ABC", "Key");
    WriteReclaim("2");
    EXPECT_EQ(Wipe("SECRET\nno\n"), companions::kWipeNothingChanged);
    EXPECT_NE(screen_.find("No item is still on sale: every one is sold or handed back.\r\n"),
              std::string::npos)
        << screen_;
}

TEST_F(WiperTest, AConfigurationShortOfItsEightLinesIsRefusedBeforeThePassword) {
    WriteEvent();
    const auto lines = DosLines(ReadBytes(root_ / "KESBO.CFG"));
    // No lines, the three before the password, and all but the last. The kept lines are whole, so
    // the number of lines is what gives the damage away.
    for (std::size_t kept : {0u, 3u, 7u}) {
        WriteBytes(root_ / "KESBO.CFG",
                   DosText(std::vector<std::string>(lines.begin(), lines.begin() + kept)));
        const auto before = Snapshot(root_);
        screen_.clear();
        EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged) << kept;
        // The number in the message is what was found: for kept = 7 it reads "it holds 7 of its 8
        // lines".
        EXPECT_NE(screen_.find("KESBO.CFG is damaged: it holds " + std::to_string(kept) +
                               " of its 8 lines, so nothing was done.\r\n"),
                  std::string::npos)
            << screen_;
        EXPECT_EQ(screen_.find("Password"), std::string::npos);
        EXPECT_EQ(Snapshot(root_), before);
    }
}

TEST_F(WiperTest, TheItemPathOfADriveAloneReadsWithOneColon) {
    // The third line is the item path, here a drive with no directory, and the fourth is the
    // password.
    WriteBytes(root_ / "KESBO.CFG", DosText({"Jo", "Hamfest", "C:", "SECRET", "1", "10", "0.5", "10"}));
    // Drive C stands for root_ in these tests, so with the path "C:" the item file belongs
    // directly in root_ and not in DATA.
    WriteBytes(root_ / "ITEM1.INF", DosText({"h", "h", "Owner", "", "", "", "Rig", "20", "15", "0"}));
    EXPECT_EQ(Wipe("SECRET\nno\n"), companions::kWipeNothingChanged);
    EXPECT_NE(screen_.find("The item file directory C: holds 1 record file.\r\n"), std::string::npos)
        << screen_;
    // A colon added after a path that already ends in one would show as "C::".
    EXPECT_EQ(screen_.find("::"), std::string::npos) << screen_;
}

// A session with a void and an undo: the journal and the kept files go into the archive with the
// records, the next event starts a fresh journal, and the archived event still checks whole.
TEST_F(WiperTest, TheJournalAndTheKeptFilesAreArchivedAndTheNextEventStartsAFreshJournal) {
    WriteConfig();
    WriteAccounts("0", "0");
    TillState till = CompanionTill("KESBO");
    TConfig config;
    ASSERT_TRUE(ReadConfigFile(config));
    ItemRecord record;
    record.OwnerName = "John Smith";
    // Registers items 1 and 2, so that one can be sold and the other handed back.
    for (std::int16_t n = 1; n <= 2; ++n)
        ASSERT_EQ(RegisterAtTill(till, config, n, record).result, RegisterResult::Registered);
    ASSERT_EQ(SellAtTill(till, config, SaleRecord{"1", "A Buyer", "", "", "25"}), SaleResult::Recorded);
    SaleToVoid sale;
    // A correction takes two calls: the first finds the sale and fills in what is known about it,
    // the second acts on exactly that. The reclaim further down is undone in the same two steps.
    ASSERT_EQ(FindSaleToVoid(till, config, "1", sale), CorrectionResult::Done);
    ASSERT_EQ(VoidSaleAtTill(till, config, sale), CorrectionResult::Done);
    ASSERT_EQ(ReclaimAtTill(till, config, "2"), ReclaimResult::Reclaimed);
    ReclaimToUndo reclaim;
    ASSERT_EQ(FindReclaimToUndo(config, "2", reclaim), CorrectionResult::Done);
    ASSERT_EQ(UndoReclaimAtTill(till, config, reclaim), CorrectionResult::Done);
    // Read before the wipe, because both files leave DATA with it. The voided sale was kept as
    // VOID1.1; the undone reclaim of item 2 was kept as UNREC2.1.
    const std::string journal = ReadBytes(Data() / "JOURNAL.KES");
    const std::string voided = ReadBytes(Data() / "VOID1.1");

    ASSERT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeDone) << screen_;
    EXPECT_NE(
        screen_.find("JOURNAL.KES and 2 files kept by corrections go with them; the next event starts a "
                     "fresh journal.\r\n"),
        std::string::npos)
        << screen_;
    // After both corrections the two item files are the record files that remain. The journal and
    // the two kept files are counted apart from them, so the number of records is not inflated to
    // 5.
    EXPECT_NE(screen_.find("2 record files moved to C:\\DATA\\" + kArchive +
                           ".\r\nJOURNAL.KES and 2 files kept by corrections are there too.\r\n"),
              std::string::npos)
        << screen_;
    const fs::path archive = Data() / kArchive;
    EXPECT_EQ(ReadBytes(archive / "JOURNAL.KES"), journal);
    EXPECT_EQ(ReadBytes(archive / "VOID1.1"), voided);
    EXPECT_TRUE(fs::exists(archive / "UNREC2.1"));
    EXPECT_FALSE(fs::exists(Data() / "JOURNAL.KES"));
    EXPECT_FALSE(fs::exists(Data() / "VOID1.1"));
    EXPECT_FALSE(fs::exists(Data() / "UNREC2.1"));

    // The archived event's journal agrees with its kept accounts.
    screen_.clear();
    // The ledger is pointed at the archive in place of the current directory. This works only if
    // the accounts copied there belong to the journal moved there.
    companions::LedgerOptions archived;
    archived.archive = "C:\\DATA\\" + kArchive;
    ASSERT_EQ(companions::RunLedger(archived), companions::kLedgerDone) << screen_;
    EXPECT_NE(screen_.find("The journal and the accounts agree."), std::string::npos) << screen_;

    // The next event: a fresh journal from its first line, which agrees with the reset accounts.
    TillState next = CompanionTill("KESBO");
    ASSERT_TRUE(ReadConfigFile(config));
    ASSERT_EQ(RegisterAtTill(next, config, 1, record).result, RegisterResult::Registered);
    // One line for the one registration. A journal carried over from the old event would hold the
    // lines of the registrations, the sale and the corrections as well.
    EXPECT_EQ(DosLines(ReadBytes(Data() / "JOURNAL.KES")).size(), 1u);
    screen_.clear();
    ASSERT_EQ(companions::RunLedger(companions::LedgerOptions{}), companions::kLedgerDone) << screen_;
    EXPECT_NE(screen_.find("The journal and the accounts agree."), std::string::npos) << screen_;
}

// ---- A wipe that was stopped half-way -------------------------------------------------------
// The disk as a stopped wipe leaves it: the archive with the journal of the plan, the first
// files of the plan moved into it, and the accounts as far as they got.

class WiperStoppedTest : public WiperTest {
protected:
    // How far the accounts got. NotKept: no copy in the archive. Kept: a copy is there, and the
    // file in use still has the old totals. Reset: the copy is there, and the file in use is at
    // zero.
    enum class Accounts { NotKept, Kept, Reset };

    // Lays down by hand what a wipe leaves when it stops after `moved` files. The steps follow the
    // order of a real wipe: the archive, the journal with the full plan, the moves, then the
    // accounts. It returns nothing because the ASSERT macros need a void function; a failed one
    // leaves Stop but not the test that called it.
    void Stop(std::size_t moved, Accounts accounts) {
        WriteEvent();
        // Holds the tree before anything is moved: it is what an undo must restore, and where
        // ExpectAllIn finds the original bytes.
        before_ = Snapshot(root_);
        const auto files = ListRecordFiles("C:\\DATA");
        ASSERT_TRUE(files);
        // The entries are added to plan_, not set, so a test that calls Stop more than once has to
        // clear plan_ in between.
        for (const auto& file : *files) plan_.push_back(file.entry);
        fs::create_directories(Archive());
        int error = 0;
        // The journal lists all the files, including those not yet moved; that is how a later run
        // knows what the wipe was still going to do.
        ASSERT_TRUE(companions::WriteJournal("C:\\DATA\\" + kArchive, plan_, error));
        for (std::size_t i = 0; i < moved; ++i) fs::rename(Data() / plan_[i], Archive() / plan_[i]);
        if (accounts != Accounts::NotKept) fs::copy_file(root_ / "ACCOUNTS.KES", Archive() / "ACCOUNTS.KES");
        // Comes after the copy: the other way round, the archive would keep the zeros and the old
        // totals would be lost.
        if (accounts == Accounts::Reset) WriteAccounts("0", "0");
    }

    fs::path Archive() const { return Data() / kArchive; }

    // Every record file of the plan in one place only, byte for byte as before the wipe.
    void ExpectAllIn(const fs::path& where) {
        // `where` is either Data() or Archive(), and the other of the two must not hold the file
        // any more. Checking both catches a file that was copied but not removed, which a check of
        // the bytes alone would miss.
        const fs::path other = where == Data() ? Archive() : Data();
        for (const auto& entry : plan_) {
            EXPECT_EQ(ReadBytes(where / entry), before_.at("DATA/" + entry)) << entry;
            EXPECT_FALSE(fs::exists(other / entry)) << entry;
        }
    }

    std::vector<std::string> plan_;
    std::map<std::string, std::string> before_;
};

TEST_F(WiperStoppedTest, TheStateIsShownAndFinishingPutsTheRestAway) {
    Stop(3, Accounts::NotKept);
    ASSERT_EQ(Wipe("SECRET\nFINISH\n"), companions::kWipeDone) << screen_;
    // The state comes before the password and the choice after it. The numbers follow from Stop: 3
    // of the 8 files moved, so 5 are left.
    EXPECT_NE(screen_.find("A wipe into C:\\DATA\\" + kArchive +
                           " was stopped half-way:\r\n"
                           "  3 of its 8 record files are in the archive, 5 still in C:\\DATA.\r\n"
                           "  ACCOUNTS.KES is not yet kept in the archive, and not reset.\r\n"
                           "Password: ******\r\n"
                           "Type FINISH to finish the wipe, UNDO to undo it, anything else to stop: "),
              std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find("The wipe is finished: 8 record files in C:\\DATA\\" + kArchive +
                           ".\r\n"
                           "ACCOUNTS.KES is kept there, and the accounts are reset to 0.\r\n"
                           "The next item registered gets number 1.\r\n"),
              std::string::npos)
        << screen_;
    ExpectAllIn(Archive());
    EXPECT_EQ(ReadBytes(Archive() / "ACCOUNTS.KES"), before_.at("ACCOUNTS.KES"));
    EXPECT_EQ(ReadBytes(root_ / "ACCOUNTS.KES"), "0\r\n0\r\n");
    // The journal in the archive is the mark of an unfinished wipe, so it has to be gone once the
    // wipe is complete; otherwise the next run would offer to finish it again.
    EXPECT_FALSE(fs::exists(Archive() / "WIPER.JNL"));
    EXPECT_EQ(LastItemNumberAtStart(), 0);
}

TEST_F(WiperStoppedTest, UndoingPutsEveryFileAndTheAccountsBack) {
    for (Accounts accounts : {Accounts::NotKept, Accounts::Kept, Accounts::Reset}) {
        // The accounts are dealt with after the last move, so the two later stages go with all 8
        // files in the archive. Only for NotKept can the moves themselves be half done, here 4 of
        // 8.
        const std::size_t moved = accounts == Accounts::NotKept ? 4 : 8;
        Stop(moved, accounts);
        screen_.clear();
        ASSERT_EQ(Wipe("SECRET\nUNDO\n"), companions::kWipeDone) << screen_;
        EXPECT_NE(screen_.find("The wipe is undone: every record file is back in C:\\DATA,\r\n"),
                  std::string::npos)
            << screen_;
        // For the Reset case this also proves that the old totals came back from the copy in the
        // archive, since the file in use held zeros.
        EXPECT_EQ(Snapshot(root_), before_) << "the archive directory goes too";
        // Back to an empty DATA and an empty plan before the next stage is laid down.
        fs::remove_all(Data());
        fs::create_directories(Data());
        plan_.clear();
    }
}

TEST_F(WiperStoppedTest, TheJournalInThePlanIsFinishedIntoTheArchiveOrUndoneBack) {
    for (const char* answer : {"FINISH", "UNDO"}) {
        // Both files are written before Stop, so that its snapshot contains them and ExpectAllIn
        // can look up their bytes.
        WriteBytes(Data() / "JOURNAL.KES", "the journal of the event\r\n");
        WriteBytes(Data() / "VOID1.1", "a voided sale\r\n");
        Stop(0, Accounts::NotKept);
        // Stop planned the record files alone. WipeEntries also names the kept files and the
        // journal, so this longer list takes the place of the plan, here and in the archive.
        plan_ = companions::WipeEntries("C:\\DATA");
        // The event's journal is the last to go, so a wipe stopped among the records leaves it in
        // DATA.
        ASSERT_EQ(plan_.back(), "JOURNAL.KES");
        fs::remove(Archive() / "WIPER.JNL");
        int error = 0;
        ASSERT_TRUE(companions::WriteJournal("C:\\DATA\\" + kArchive, plan_, error));
        // Moves three entries by hand, as Stop does. JOURNAL.KES stays in DATA: finishing must
        // still fetch it, and undoing must leave it there.
        for (std::size_t i = 0; i < 3; ++i) fs::rename(Data() / plan_[i], Archive() / plan_[i]);
        screen_.clear();
        ASSERT_EQ(Wipe(std::string("SECRET\n") + answer + "\n"), companions::kWipeDone) << screen_;
        ExpectAllIn(std::string(answer) == "FINISH" ? Archive() : Data());
        fs::remove_all(Data());
        fs::create_directories(Data());
        plan_.clear();
    }
}

TEST_F(WiperStoppedTest, EachStageOfTheAccountsIsNamed) {
    struct Case {
        Accounts accounts;
        std::string line;
    };
    for (const Case& c :
         {Case{Accounts::Kept, "  ACCOUNTS.KES is kept in the archive, and not yet reset.\r\n"},
          Case{Accounts::Reset, "  ACCOUNTS.KES is kept in the archive, and reset to 0.\r\n"}}) {
        // All 8 files are in the archive in both cases, so the line about the accounts is what
        // tells one stage from the other.
        Stop(8, c.accounts);
        screen_.clear();
        EXPECT_EQ(Wipe("SECRET\nno\n"), companions::kWipeNothingChanged);
        EXPECT_NE(
            screen_.find("  8 of its 8 record files are in the archive, 0 still in C:\\DATA.\r\n" + c.line),
            std::string::npos)
            << screen_;
        EXPECT_NE(screen_.find("Nothing changed: the wipe is still unfinished.\r\n"), std::string::npos);
        // Stopping at the question must keep the journal, even with no file left to move, or the
        // next run could no longer offer to finish or undo.
        EXPECT_TRUE(fs::exists(Archive() / "WIPER.JNL"));
        fs::remove_all(Data());
        fs::create_directories(Data());
        plan_.clear();
    }
}

TEST_F(WiperStoppedTest, AWrongPasswordOrAnotherAnswerChangesNothing) {
    Stop(2, Accounts::NotKept);
    const auto stopped = Snapshot(root_);
    // The wrong password comes with the right word, and in the next line the right password with a
    // word in the wrong case. Neither run may touch the half-moved files, which one snapshot at
    // the end shows for both.
    EXPECT_EQ(Wipe("secret\nFINISH\n"), companions::kWipeNothingChanged);
    EXPECT_EQ(Wipe("SECRET\nfinish\n"), companions::kWipeNothingChanged);
    EXPECT_EQ(Snapshot(root_), stopped);
}

TEST_F(WiperStoppedTest, AFileWrittenAgainSinceStaysWhereItIs) {
    Stop(3, Accounts::NotKept);
    // Now there are two files of this name: the old one in the archive and a new one in DATA.
    // Neither can take the other's place without a loss.
    WriteItem("1", "New Owner", "", "the next event's item 1");  // ITEM1.INF was moved before the stop
    // The rest of the test depends on ITEM1.INF being among the three files moved. If find does
    // not meet it there, the difference is 3 and the check fails.
    ASSERT_EQ(std::find(plan_.begin(), plan_.begin() + 3, "ITEM1.INF") - plan_.begin() < 3, true);
    const std::string fresh = ReadBytes(Data() / "ITEM1.INF");
    // The undo brings back what it can and reports itself incomplete, because the old ITEM1.INF
    // has no free place to return to.
    ASSERT_EQ(Wipe("SECRET\nUNDO\n"), companions::kWipeIncomplete) << screen_;
    EXPECT_NE(screen_.find("  1 of them was written again in C:\\DATA since: those stay there.\r\n"),
              std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find("are still in C:\\DATA\\" + kArchive + ":\r\n  ITEM1.INF\r\n"), std::string::npos);
    EXPECT_EQ(ReadBytes(Data() / "ITEM1.INF"), fresh) << "never written over";
    EXPECT_EQ(ReadBytes(Archive() / "ITEM1.INF"), before_.at("DATA/ITEM1.INF"));
    EXPECT_TRUE(fs::exists(Archive() / "WIPER.JNL")) << "still unfinished";

    screen_.clear();
    // Finishing is still possible after the incomplete undo: the files that went back to DATA are
    // moved again. The old item 1 is already archived, and the new one is taken as belonging to
    // what came after, so this time the wipe counts as done.
    ASSERT_EQ(Wipe("SECRET\nFINISH\n"), companions::kWipeDone) << screen_;
    EXPECT_EQ(ReadBytes(Data() / "ITEM1.INF"), fresh);
    EXPECT_EQ(ReadBytes(Archive() / "ITEM1.INF"), before_.at("DATA/ITEM1.INF"));
    EXPECT_NE(screen_.find("1 record file written since the wipe began stay in C:\\DATA.\r\n"),
              std::string::npos)
        << screen_;
}

TEST_F(WiperStoppedTest, AccountsChangedSinceTheCopyAreNeverThrownAway) {
    // All files are moved and the accounts are copied; resetting them is the one step left.
    Stop(8, Accounts::Kept);
    WriteAccounts(" 1.0000000000E+00", " 5.0000000000E-01");  // booked after the stop
    ASSERT_EQ(Wipe("SECRET\nFINISH\n"), companions::kWipeDone) << screen_;
    EXPECT_NE(screen_.find(
                  "  ACCOUNTS.KES is kept in the archive, but has changed since: it is left as it is.\r\n"),
              std::string::npos)
        << screen_;
    // The wipe finishes without its reset: the totals in use no longer match the copy, so setting
    // them to zero would lose money booked in between.
    EXPECT_EQ(ReadBytes(root_ / "ACCOUNTS.KES"), DosText({" 1.0000000000E+00", " 5.0000000000E-01"}));
    EXPECT_EQ(ReadBytes(Archive() / "ACCOUNTS.KES"), before_.at("ACCOUNTS.KES"));
}

TEST_F(WiperStoppedTest, AJournalCutOffBeforeItsEndMeansNothingMoved) {
    WriteEvent();
    before_ = Snapshot(root_);
    fs::create_directories(Archive());
    // The plan announces 8 names but breaks off within the second. A journal that is not whole
    // proves that no move had begun, because the moves wait until the plan is complete.
    WriteBytes(Archive() / "WIPER.JNL",
               "WIPER journal: the record files of this wipe\r\n8\r\nITEM1.INF\r\nSO");
    ASSERT_EQ(Wipe("SECRET\nno\n"), companions::kWipeNothingChanged);
    EXPECT_NE(screen_.find("  it stopped while writing its plan, before any file was moved.\r\n"),
              std::string::npos)
        << screen_;
    ASSERT_EQ(Wipe("SECRET\nUNDO\n"), companions::kWipeDone) << screen_;
    // With nothing moved, undoing comes down to removing the archive directory.
    EXPECT_EQ(Snapshot(root_), before_);

    // The undo took the directory away, so it is made again for the second half.
    fs::create_directories(Archive());
    // This time the cut is within the heading, before the number of files. Finishing has no plan
    // to follow and so has to list the files in DATA itself and carry out the wipe from the start.
    WriteBytes(Archive() / "WIPER.JNL", "WIPER journal: the rec");
    ASSERT_EQ(Wipe("SECRET\nFINISH\n"), companions::kWipeDone) << screen_;
    EXPECT_EQ(RecordFiles(Snapshot(root_)), (std::map<std::string, std::string>{}));
    EXPECT_EQ(ReadBytes(Archive() / "ITEM12.INF"), before_.at("DATA/ITEM12.INF"));
}

TEST_F(WiperStoppedTest, TheLedgerRefusesAHalfWipedDirectoryWithItsState) {
    Stop(5, Accounts::NotKept);
    const auto stopped = Snapshot(root_);
    // A ledger made now would miss the files already in the archive, so the run fails and tells
    // the operator what to do, with the same description of the state that WIPER gives.
    EXPECT_EQ(companions::RunLedger(companions::LedgerOptions{}), companions::kLedgerFailed);
    EXPECT_NE(screen_.find("A wipe into C:\\DATA\\" + kArchive +
                           " was stopped half-way:\r\n"
                           "  5 of its 8 record files are in the archive, 3 still in C:\\DATA.\r\n"
                           "  ACCOUNTS.KES is not yet kept in the archive, and not reset.\r\n"
                           "Run WIPER to finish or undo that wipe; then the ledger can be made.\r\n"),
              std::string::npos)
        << screen_;
    // The archive named directly is refused the same way.
    companions::LedgerOptions archived;
    archived.archive = "C:\\DATA\\" + kArchive;
    EXPECT_EQ(companions::RunLedger(archived), companions::kLedgerFailed);
    // Neither refused run may write anything, not even an empty LEDGER.TXT.
    EXPECT_EQ(Snapshot(root_), stopped);
}

using WiperJournalTest = CompanionsTest;

TEST_F(WiperJournalTest, NamesWithLineEndsOrPercentSignsComeBackAsTheyWere) {
    fs::create_directories(Data() / "ARCHIVE-1");
    // The journal has one name to a line, so a line end inside a name would break it into two
    // unless it is written in another form. If that form uses a percent sign, the sign itself
    // needs it too: a plain %41 would otherwise be read back as the letter A.
    const std::vector<std::string> names{"ITEM1.INF", "REC\r\n.INF", "REC%41.INF", "SOLD\x01.INF"};
    int error = 0;
    ASSERT_TRUE(companions::WriteJournal("C:\\DATA\\ARCHIVE-1", names, error));
    // Searches from the item directory, as the wiper does at its start, so the archive's name has
    // to be found as well as the contents of the journal.
    const auto journal = companions::FindUnfinishedWipe("C:\\DATA");
    ASSERT_TRUE(journal);
    EXPECT_TRUE(journal->whole);
    EXPECT_EQ(journal->entries, names);
    EXPECT_EQ(journal->archive, "C:\\DATA\\ARCHIVE-1");
}

// ---- Names the operating system refuses -----------------------------------------------------
// A path can be at most 4095 bytes long. With the item file directory deep enough, a name in it
// fits while a longer one in the archive below it does not: a real refusal at a chosen step.

class WiperDeepTest : public WiperTest {
protected:
    // Maps drive C onto a directory whose DATA directory has a host path of exactly `length`
    // bytes; the installation directory (KESBO.CFG, ACCOUNTS.KES) stays where it was.
    void PlaceDataAt(std::size_t length) {
        fs::path deep = root_ / "deep";
        // "/DATA" takes 5 bytes of the length asked for, so the directory above it has to be that
        // much shorter.
        const std::size_t wanted = length - std::string("/DATA").size();
        while (deep.string().size() < wanted) {
            // Each round adds a slash and up to 200 letters, and the 1 taken off is for the slash.
            // With 250 bytes to go, the first round adds 201 and the second 49, which meets the
            // length exactly. Names of 200 stay below the usual limit of 255 bytes for a single
            // name.
            const std::size_t left = wanted - deep.string().size() - 1;
            deep /= std::string(std::min<std::size_t>(left, 200), 'd');
        }
        ASSERT_EQ(deep.string().size(), wanted);
        // From here on Data() lies under the deep directory, while root_ still holds the
        // configuration and the accounts.
        SetUpIn(deep);
        ASSERT_EQ((Data()).string().size(), length);
    }

    // Linux gives the limit as 4096 with the ending zero byte counted, which leaves 4095 for the
    // path itself.
    static constexpr std::size_t kLongestPath = 4095;
};

TEST_F(WiperDeepTest, AnArchiveDirectoryThatCannotBeCreatedLeavesEveryFileWhereItWas) {
    // An archive name has 23 characters, as in ARCHIVE-20240601-070509. DATA gets 4095 - 1 - 23 +
    // 1 = 4072 bytes; with the slash and the name, the archive comes to 4096, one over the limit.
    PlaceDataAt(kLongestPath - 1 - kArchive.size() + 1);  // the archive's own name is one too long
    WriteEvent();
    const auto before = Snapshot(root_);
    EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_EQ(Snapshot(root_), before);
    EXPECT_NE(screen_.find("Cannot create the archive directory C:\\DATA\\" + kArchive), std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find("Nothing changed.\r\n"), std::string::npos);
}

TEST_F(WiperDeepTest, AJournalThatCannotBeWrittenLeavesEveryFileWhereItWas) {
    // The archive's own name fits, the journal's name in it is one character too long.
    PlaceDataAt(kLongestPath - 1 - kArchive.size() - 1 - std::string("WIPER.JNL").size() + 1);
    // DATA is 4062 bytes long here, so the archive has 4086 and can be created, while WIPER.JNL in
    // it would need 4096. The wipe stops between making the directory and moving the first file.
    WriteEvent();
    const auto before = Snapshot(root_);
    EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_EQ(Snapshot(root_), before) << "the archive directory is gone again";
    EXPECT_NE(screen_.find("Cannot create the wipe's journal WIPER.JNL in C:\\DATA\\" + kArchive),
              std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find("Nothing changed.\r\n"), std::string::npos);
}

TEST_F(WiperDeepTest, AFileThatCannotBeMovedBringsTheOthersBack) {
    // ITEM1.INF fits into the archive, ITEM12.INF (one character longer) does not.
    PlaceDataAt(kLongestPath - 1 - kArchive.size() - 1 - std::string("ITEM1.INF").size());
    // DATA is 4061 bytes long here, so ITEM1.INF in the archive comes to exactly 4095 and
    // ITEM12.INF to 4096. WIPER.JNL is as long as ITEM1.INF and fits too, which lets the wipe get
    // past its journal and fail at a move.
    WriteEvent();
    const auto before = Snapshot(root_);
    EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_EQ(Snapshot(root_), before);
    EXPECT_NE(screen_.find("Cannot move ITEM12.INF into C:\\DATA\\" + kArchive), std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find("Every file is back where it was: nothing changed.\r\n"), std::string::npos);
}

// ---- The password line ----------------------------------------------------------------------

struct PasswordCase {
    const char* name;
    std::string keys;
    // Empty when the input ends before Enter, which is not the same as an empty password: that one
    // is a string of no characters.
    std::optional<std::string> typed;
    // Everything the screen receives, including the backspaces that rub out asterisks.
    std::string echo;
};

// GoogleTest finds this function through the namespace of the type and prints the case's name in
// its messages in place of the raw bytes of the struct.
void PrintTo(const PasswordCase& c, std::ostream* out) { *out << c.name; }

// CompanionsTest is already a test class, so the parameter comes in through the interface alone;
// TestWithParam would bring in a second test base.
class WiperPasswordTest : public CompanionsTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(WiperPasswordTest, TypedWithoutBeingShown) {
    const PasswordCase& c = GetParam();
    keyboard_ = c.keys;
    companions::SecretText typed;
    const bool ended = companions::ReadPassword(typed);
    // Turns the two results, whether Enter was reached and the text, into one value, so that text
    // left from an input that ended early is not compared.
    EXPECT_EQ(ended ? std::optional<std::string>(typed.text()) : std::nullopt, c.typed);
    EXPECT_EQ(screen_, c.echo);
}

// Rubbing out one character sends backspace, blank, backspace, and clearing "wrong" sends that
// five times. The pound sign arrives as two bytes but is kept as one, 0x9C, and shows one
// asterisk. Past 128 characters, typing adds neither text nor asterisks. Some strings are split in
// two because \x takes all the hex digits that follow: "\x7Fc" would be read as one number.
INSTANTIATE_TEST_SUITE_P(
    Keys, WiperPasswordTest,
    ::testing::Values(PasswordCase{"Plain", "Topsail\r", "Topsail", "*******\r\n"},
                      PasswordCase{"BlanksCount", " a b \n", " a b ", "*****\r\n"},
                      PasswordCase{"Backspace",
                                   "abx\x7F"
                                   "c\r",
                                   "abc", "***\b \b*\r\n"},
                      PasswordCase{"BackspaceOnNothing", "\b\bok\r", "ok", "**\r\n"},
                      // The console takes the byte after an Esc as part of a key sequence, so a
                      // lone Esc arrives here as two of them, as from a person pausing after it.
                      PasswordCase{"EscClears",
                                   "wrong\x1B\x1B"
                                   "right\r",
                                   "right", "*****\b \b\b \b\b \b\b \b\b \b*****\r\n"},
                      PasswordCase{"ArrowKeysIgnored", "a\x1B[Db\r", "ab", "**\r\n"},
                      PasswordCase{"Empty", "\r", "", "\r\n"},
                      PasswordCase{"PoundSign",
                                   "\xC2\xA3"
                                   "5\r",
                                   "\x9C"
                                   "5",
                                   "**\r\n"},
                      PasswordCase{"LongestIsKept", std::string(130, 'x') + "\r", std::string(128, 'x'),
                                   std::string(128, '*') + "\r\n"},
                      PasswordCase{"InputEnds", "abc", std::nullopt, "***"}),
    [](const auto& info) { return std::string(info.param.name); });

// Parts below ten get a leading zero, so 7:05:09 becomes 070509. The names then all have the same
// length and sort by time, and the path lengths worked out for the deep directories rely on that
// fixed length.
TEST(WiperArchiveNameTest, DateAndTimeWithTwoDigitsEach) {
    EXPECT_EQ(companions::ArchiveBaseName({2024, 6, 1, 7, 5, 9}), "ARCHIVE-20240601-070509");
    EXPECT_EQ(companions::ArchiveBaseName({2025, 12, 31, 23, 59, 58}), "ARCHIVE-20251231-235958");
}

}  // namespace
}  // namespace companions_test
