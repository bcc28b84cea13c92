// An operation stopped half-way, as its journal line and files stand at each point of the stop,
// is finished or undone at the next start (or the next operation of any till), and the operator
// is told which item and what was done. Only the till's own installation touches its
// ACCOUNTS.KES; every till settles the record files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "items/item_operations.h"
#include "items/journal.h"
#include "items/till_session.h"
#include "platform/os/clock.h"
#include "tests/support/temp_dir.h"

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

// The first line of ACCOUNTS.KES is the commissions, the second the charges. kCharged is kZero
// after one item at the configured charge of 0.5.
constexpr const char* kZero = "0\r\n0\r\n";
constexpr const char* kCharged = " 0.0000000000E+00\r\n 5.0000000000E-01\r\n";
// The two texts differ so that a test can tell from the content alone which copy ended up under
// the record file's name.
constexpr const char* kStaged = "the record as typed\r\n";
constexpr const char* kOld = "the record before\r\n";

// Each test lays down the journal, record files and accounts as a stop would leave them, runs
// Recover, and then compares the notices and the bytes on disk.
class Recovery : public testing::Test {
protected:
    Recovery() {
        std::filesystem::create_directory(dir_ / "DATA");
        WriteBytes(dir_ / "ACCOUNTS.KES", kZero);
        // The clock stands one second after the time in Stopped's lines, so the stopped operation
        // lies just before the present.
        os::SetClockForTesting(os::LocalTime{2024, 3, 9, 14, 5, 0});
        config_.FilePath = dir_ / "DATA";
        config_.RallyName = "Dayton";
        config_.ChargePerItem = "0.5";
        config_.CommissionPercent = "10";
        // With 10 percent commission and a break of 10, a sale at 20 brings a commission of 2, the
        // figure the sale tests below expect.
        config_.ChargeBreak = "10";
    }
    // The test clock outlives the fixture object, so it is cleared here; otherwise later tests in
    // the same program would run at the fixed time.
    ~Recovery() override { os::SetClockForTesting(std::nullopt); }

    // Record files and the journal lie in DATA, which the tills share, while ACCOUNTS.KES lies
    // beside it in the till's own working directory.
    std::string Data(const std::string& name) const { return dir_ / ("DATA/" + name); }
    std::string Accounts() const { return ReadBytes(dir_ / "ACCOUNTS.KES"); }
    std::string Journal() const { return ReadBytes(Data("JOURNAL.KES")); }

    // A line begun by `till` and never marked done.
    JournalEntry Stopped(JournalOperation op, const std::string& till, const std::string& item = "12") {
        JournalEntry entry;
        entry.date = "2024-03-09";
        entry.time = "14:04:59";
        entry.operation = op;
        entry.till = till;
        entry.item = item;
        const char* prefix = op == JournalOperation::ItemSold        ? "SOLD"
                             : op == JournalOperation::ItemReclaimed ? "REC"
                                                                     : "ITEM";
        // A reset changes nothing but ACCOUNTS.KES, so its line names neither a record file nor a
        // staged copy. Any other operation gets both; one that is not a sale or reclaim gets the
        // ITEM prefix unless the test overwrites file.
        if (op != JournalOperation::ResetAccounts) {
            entry.file = prefix + item + ".INF";
            entry.stage = "TILL0BAD.TMP";
        }
        return entry;
    }
    // Adds a line at the end by writing the whole journal again, so several stopped operations can
    // be laid down in order.
    void Write(const JournalEntry& entry) {
        WriteBytes(Data("JOURNAL.KES"), Journal() + JournalLine(entry) + "\r\n");
    }
    // Taking the notices also empties them, so a second call returns just what the second recovery
    // had to say. The check is an EXPECT because a gtest ASSERT cannot be used in a function that
    // returns a value.
    std::vector<std::string> Recover(TillState& till) {
        EXPECT_TRUE(RecoverStoppedOperations(till, config_.FilePath));
        return TakeNotices(till);
    }

    // dir_ has to be declared before chdir_, which is built from its path. Destruction runs the
    // other way round, so chdir_ is gone before the directory object is.
    testutil::TempDir dir_;
    testutil::ScopedChdir chdir_{dir_.path()};
    TConfig config_;
    // The part before # names the installation and the part after it the till: stall#1 and stall#2
    // are two tills of one installation, other-pc:/till2#1 belongs to another.
    TillState here_{"stall-pc:/stall#1"};
};

// Where a New Item of item 12 can stop once its line is written: the item file is still the
// staged copy or already in place, and the charge is booked or not yet.
struct NewItemStop {
    const char* name;
    bool staged;   // TILL0BAD.TMP holds the item file
    bool placed;   // ITEM12.INF is there
    bool charged;  // ACCOUNTS.KES holds the charge
    bool kept;     // finished (else undone)
};

class NewItemStops : public Recovery, public testing::WithParamInterface<NewItemStop> {};

TEST_P(NewItemStops, AreFinishedOrUndoneAndTold) {
    const NewItemStop& c = GetParam();
    JournalEntry entry = Stopped(JournalOperation::NewItem, here_.Name());
    // The line carries the accounts on both sides of the charge, without line ends. Accounts equal
    // to before still need the charge, accounts equal to after already have it, and undoing puts
    // before back.
    entry.before = AccountsLines{"0", "0"};
    entry.after = AccountsLines{" 0.0000000000E+00", " 5.0000000000E-01"};
    Write(entry);
    if (c.staged) WriteBytes(Data("TILL0BAD.TMP"), kStaged);
    if (c.placed) WriteBytes(Data("ITEM12.INF"), kStaged);
    if (c.charged) WriteBytes(dir_ / "ACCOUNTS.KES", kCharged);
    // A sold file with the same number is lying there too; neither the outcome nor the notice may
    // depend on it.
    WriteBytes(Data("SOLD12.INF"), "a sale of last year's item 12\r\n");

    const auto told = Recover(here_);
    // This is an ASSERT because told[0] is read below and must exist.
    ASSERT_EQ(told.size(), 1u);
    if (c.kept) {
        EXPECT_EQ(told[0], "Item 12 was registered when the program stopped: its charge is kept");
        EXPECT_EQ(ReadBytes(Data("ITEM12.INF")), kStaged);
        EXPECT_EQ(Accounts(), kCharged);
        // The journal holds a single line, so its first character is that line's state: > for
        // finished and < for undone.
        EXPECT_EQ(Journal()[0], '>');
    } else {
        EXPECT_EQ(told[0], "Item 12 was registered when the program stopped: its charge is taken back");
        EXPECT_FALSE(std::filesystem::exists(Data("ITEM12.INF")));
        EXPECT_EQ(Accounts(), kZero);
        EXPECT_EQ(Journal()[0], '<');
    }
    EXPECT_FALSE(std::filesystem::exists(Data("TILL0BAD.TMP")));
    // Settled once: the next start says nothing.
    EXPECT_TRUE(Recover(here_).empty());
}

// As long as the item file survives, staged or placed, the item is kept, and a missing charge is
// booked: BeforeTheCharge goes from 0 to 0.5. In TheStagedCopyLost there is nothing left to place,
// so the charge of 0.5 goes back to 0.
INSTANTIATE_TEST_SUITE_P(Points, NewItemStops,
                         testing::Values(NewItemStop{"BeforeTheCharge", true, false, false, true},
                                         NewItemStop{"AfterTheCharge", true, false, true, true},
                                         NewItemStop{"AfterThePlacing", false, true, true, true},
                                         NewItemStop{"TheStagedCopyLost", false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Staged copy and item file are both there, with different contents. The line does not have
// replaces set, so the staged copy may not overwrite the other program's ITEM12.INF, and the
// registration is undone together with its charge.
TEST_F(Recovery, ANewItemWhoseNumberWasTakenMeanwhileIsUndone) {
    JournalEntry entry = Stopped(JournalOperation::NewItem, here_.Name());
    entry.before = AccountsLines{"0", "0"};
    entry.after = AccountsLines{" 0.0000000000E+00", " 5.0000000000E-01"};
    Write(entry);
    WriteBytes(Data("TILL0BAD.TMP"), kStaged);
    WriteBytes(Data("ITEM12.INF"), kOld);  // by a program that keeps no journal
    WriteBytes(dir_ / "ACCOUNTS.KES", kCharged);
    EXPECT_EQ(Recover(here_),
              std::vector<std::string>{
                  "Item 12 was registered when the program stopped: its charge is taken back"});
    EXPECT_EQ(ReadBytes(Data("ITEM12.INF")), kOld);
    EXPECT_EQ(Accounts(), kZero);
}

// A sale, reclaim or edit: the record file from its staged copy, the commission with it.
struct RecordStop {
    const char* name;
    JournalOperation op;
    const char* file;
    // When set, the journal line carries the accounts before and after; otherwise the accounts
    // must come out untouched.
    bool commission;
    // When set, the record still waits in TILL0BAD.TMP; otherwise it has already reached file and
    // the staged copy is gone.
    bool staged;
    const char* told;
};

class RecordStops : public Recovery, public testing::WithParamInterface<RecordStop> {};

TEST_P(RecordStops, AreFinishedFromTheStagedCopy) {
    const RecordStop& c = GetParam();
    JournalEntry entry = Stopped(c.op, here_.Name(), "7");
    // An edit writes over an item file that exists, and the line must say so. Without it the old
    // ITEM7.INF would look like a number taken meanwhile, as in the New Item test above.
    entry.replaces = c.op == JournalOperation::EditItem;
    if (c.commission) {
        entry.before = AccountsLines{"0", "0"};
        // ACCOUNTS.KES is left at zero, so recovery itself has to book the commission of 2, even
        // in SalePlaced, where the sold file is already in place.
        entry.after = AccountsLines{" 2.0000000000E+00", "0"};
    }
    Write(entry);
    WriteBytes(Data("ITEM7.INF"), kOld);
    if (c.staged) {
        WriteBytes(Data("TILL0BAD.TMP"), kStaged);
    } else {
        WriteBytes(Data(c.file), kStaged);
    }
    EXPECT_EQ(Recover(here_), std::vector<std::string>{c.told});
    EXPECT_EQ(ReadBytes(Data(c.file)), kStaged);
    EXPECT_EQ(Accounts(), c.commission ? " 2.0000000000E+00\r\n0\r\n" : kZero);
    EXPECT_FALSE(std::filesystem::exists(Data("TILL0BAD.TMP")));
}

// SaleAtTheBreak has no accounts in its line, so its notice speaks of the sale alone and
// ACCOUNTS.KES stays at zero.
INSTANTIATE_TEST_SUITE_P(
    Points, RecordStops,
    testing::Values(
        RecordStop{"SaleStaged", JournalOperation::ItemSold, "SOLD7.INF", true, true,
                   "Item 7 was sold when the program stopped: the sale and its commission are kept"},
        RecordStop{"SalePlaced", JournalOperation::ItemSold, "SOLD7.INF", true, false,
                   "Item 7 was sold when the program stopped: the sale and its commission are kept"},
        RecordStop{"SaleAtTheBreak", JournalOperation::ItemSold, "SOLD7.INF", false, true,
                   "Item 7 was sold when the program stopped: the sale is kept"},
        RecordStop{"Reclaim", JournalOperation::ItemReclaimed, "REC7.INF", false, true,
                   "Item 7 was reclaimed when the program stopped: the reclaim is kept"},
        RecordStop{"Edit", JournalOperation::EditItem, "ITEM7.INF", false, true,
                   "Item 7 was edited when the program stopped: the change is kept"}),
    [](const auto& info) { return std::string(info.param.name); });

// Owner Statement's Paid rewrites PAID.KES as a record file is rewritten: a stop after its line
// is finished from the staged copy, and the operator is told.
TEST_F(Recovery, APaidMarkStoppedHalfWayIsFinishedFromTheStagedCopy) {
    JournalEntry entry = Stopped(JournalOperation::OwnerPaid, here_.Name(), "");
    // With an empty item Stopped would name the file ITEM.INF, so the name is set here. replaces
    // is needed because PAID.KES already exists with its old content.
    entry.file = "PAID.KES";
    entry.replaces = true;
    Write(entry);
    WriteBytes(Data("PAID.KES"), kOld);
    WriteBytes(Data("TILL0BAD.TMP"), kStaged);
    EXPECT_EQ(Recover(here_),
              std::vector<std::string>{"An owner's payment at the desk was being recorded when the "
                                       "program stopped: the record is kept"});
    EXPECT_EQ(ReadBytes(Data("PAID.KES")), kStaged);
    EXPECT_EQ(Accounts(), kZero);
    EXPECT_FALSE(std::filesystem::exists(Data("TILL0BAD.TMP")));
    EXPECT_EQ(Journal().substr(0, 1), ">");
}

// The accounts still equal before, so the reset is carried through from the line's after values
// alone; there is no staged copy to finish from.
TEST_F(Recovery, AResetStoppedBeforeTheFileChangedIsFinished) {
    WriteBytes(dir_ / "ACCOUNTS.KES", kCharged);
    JournalEntry entry = Stopped(JournalOperation::ResetAccounts, here_.Name(), "");
    entry.before = AccountsLines{" 0.0000000000E+00", " 5.0000000000E-01"};
    entry.after = AccountsLines{"0", "0"};
    Write(entry);
    EXPECT_EQ(Recover(here_), std::vector<std::string>{
                                  "The accounts were reset when the program stopped: they are reset to 0"});
    EXPECT_EQ(Accounts(), kZero);
}

// Another installation's sale: this till puts the sale file in place but never touches its own
// ACCOUNTS.KES; the till that sold finishes the commission when it starts again.
TEST_F(Recovery, AnotherInstallationsAccountsWaitForItsOwnTill) {
    // A different installation name in the line is what keeps here_ away from the accounts,
    // although before matches its own ACCOUNTS.KES exactly.
    JournalEntry entry = Stopped(JournalOperation::ItemSold, "other-pc:/till2#1", "7");
    entry.before = AccountsLines{"0", "0"};
    entry.after = AccountsLines{" 2.0000000000E+00", "0"};
    Write(entry);
    WriteBytes(Data("ITEM7.INF"), kOld);
    WriteBytes(Data("TILL0BAD.TMP"), kStaged);
    EXPECT_EQ(Recover(here_), std::vector<std::string>{"Item 7 was sold at another till when it stopped: the "
                                                       "sale and its commission are kept"});
    EXPECT_EQ(ReadBytes(Data("SOLD7.INF")), kStaged);
    EXPECT_EQ(Accounts(), kZero);
    // The state ) stands between begun and finished: the sold file is in place, but the commission
    // still waits for the till that sold.
    EXPECT_EQ(Journal()[0], ')');
    // Its sale is another till's: not to be sold again here.
    EXPECT_TRUE(MadeAtAnotherTill(here_, config_.FilePath, ItemFileKind::Sold, "7"));
    EXPECT_TRUE(Recover(here_).empty());

    // In this test both tills run in the same working directory, so the file that stayed at zero
    // above now stands for the other till's own ACCOUNTS.KES and goes from 0 to 2.
    TillState other("other-pc:/till2#1");
    EXPECT_EQ(Recover(other),
              std::vector<std::string>{"Item 7 was sold when the program stopped: the sale and "
                                       "its commission are kept"});
    EXPECT_EQ(Accounts(), " 2.0000000000E+00\r\n0\r\n");
    EXPECT_EQ(Journal()[0], '>');
}

TEST_F(Recovery, AccountsChangedSinceAreLeftAndSaid) {
    JournalEntry entry = Stopped(JournalOperation::NewItem, here_.Name());
    entry.before = AccountsLines{"0", "0"};
    entry.after = AccountsLines{" 0.0000000000E+00", " 5.0000000000E-01"};
    Write(entry);
    WriteBytes(Data("TILL0BAD.TMP"), kStaged);
    // The amounts 7 and 7 match neither before nor after, so recovery cannot tell whether the
    // charge is in them. It leaves the file alone and says so, while the item itself is still
    // kept.
    WriteBytes(dir_ / "ACCOUNTS.KES", "7\r\n7\r\n");
    EXPECT_EQ(Recover(here_),
              std::vector<std::string>{"Item 12 was registered when the program stopped: its charge "
                                       "is kept (ACCOUNTS.KES was changed since and is left as it is)"});
    EXPECT_EQ(Accounts(), "7\r\n7\r\n");
}

TEST_F(Recovery, AStagedCopyNoLineNamesIsRemovedAndAnUnreadableLineIsNamedOnce) {
    // This name has the form of TILL0BAD.TMP, four characters after TILL, and no journal line
    // mentions it, so no operation can still need it.
    WriteBytes(Data("TILLBEEF.TMP"), kStaged);
    WriteBytes(Data("TILL1.TMP"), kStaged);  // not a staging name: left alone
    WriteBytes(Data("JOURNAL.KES"), "this is no journal line\r\n");
    EXPECT_EQ(Recover(here_),
              std::vector<std::string>{"Line 1 of JOURNAL.KES cannot be read: it is left as it is"});
    EXPECT_FALSE(std::filesystem::exists(Data("TILLBEEF.TMP")));
    EXPECT_TRUE(std::filesystem::exists(Data("TILL1.TMP")));
    // The unreadable line is still in the journal, but the same till is not told of it a second
    // time.
    EXPECT_TRUE(Recover(here_).empty());
}

// The operations themselves: each line is marked done, and what the journal says of the
// writer decides whose file it is, also for a till started again.
TEST_F(Recovery, ATillStartedAgainKnowsTheOtherTillsSalesFromTheJournal) {
    TillState a("stall-pc:/stall#1");
    // The last argument follows the items registered so far: 0 before the first, 5 for the tills
    // that start later.
    NoteRecordsAtStart(a, config_.FilePath, 0);
    for (std::int16_t n = 1; n <= 5; ++n)
        ASSERT_EQ(RegisterAtTill(a, config_, n, {}).result, RegisterResult::Registered);
    SaleRecord sale;
    sale.BuyingPrice = "20";
    for (const char* n : {"1", "2", "3", "4", "5"}) {
        sale.ItemNumber = n;
        ASSERT_EQ(SellAtTill(a, config_, sale), SaleResult::Recorded);
    }
    // Item 5 is now both sold and reclaimed. The reclaim books no money, so the accounts below
    // count sales and registrations only.
    ASSERT_EQ(ReclaimAtTill(a, config_, "5"), ReclaimResult::Reclaimed);
    // Till B starts after all that: every file was there at its start, yet none is its own.
    TillState b("stall-pc:/stall#2");
    // The lines of till A are all marked done, so a starting till finds nothing to settle and has
    // nothing to tell.
    EXPECT_TRUE(Recover(b).empty());
    NoteRecordsAtStart(b, config_.FilePath, 5);
    for (const char* n : {"1", "2", "3", "4", "5"}) {
        sale.ItemNumber = n;
        EXPECT_EQ(SellAtTill(b, config_, sale), SaleResult::SoldElsewhere) << n;
    }
    EXPECT_EQ(ReclaimAtTill(b, config_, "5"), ReclaimResult::ReclaimedElsewhere);
    // Till A started again is still the till that wrote them: alone, it sells again as ever.
    TillState again("stall-pc:/stall#1");
    // This state is new and shares nothing in memory with a; the equal name is what ties it to the
    // lines a wrote in the journal.
    NoteRecordsAtStart(again, config_.FilePath, 5);
    sale.ItemNumber = "1";
    EXPECT_EQ(SellAtTill(again, config_, sale), SaleResult::Recorded);
    // 5 charges, 6 commissions of 2.
    EXPECT_EQ(Accounts(), " 1.2000000000E+01\r\n 2.5000000000E+00\r\n");
    // The state + marks an operation that ran to its end by itself, unlike > and <, which recovery
    // sets.
    for (const char state : {'+'}) {
        const std::string journal = Journal();
        std::size_t lines = 0;
        // Each step goes to just behind the next CRLF. The walk relies on the last line ending in
        // CRLF too, which brings at to the journal's size and ends the loop.
        for (std::size_t at = 0; at < journal.size(); at = journal.find("\r\n", at) + 2) {
            EXPECT_EQ(journal[at], state) << journal;
            ++lines;
        }
        // Five registrations, five sales, one reclaim and the repeated sale of item 1 make 12; the
        // refused attempts of till B leave no line.
        EXPECT_EQ(lines, 12u);
    }
}

TEST_F(Recovery, AnEditOfAFileWrittenSinceItWasReadIsRefused) {
    NoteRecordsAtStart(here_, config_.FilePath, 0);
    ASSERT_EQ(RegisterAtTill(here_, config_, 1, {}).result, RegisterResult::Registered);
    // The content is taken before either edit and handed in again with the second one, as by an
    // operator who had the item open all the while.
    const auto asRead = ItemFileContent(config_.FilePath, "1");
    ItemRecord first;
    first.OwnerName = "first edit";
    TillState other("other-pc:/till2#1");
    ASSERT_EQ(EditAtTill(other, config_, "1", first, ItemFileContent(config_.FilePath, "1"), "2:05:00 p.m."),
              EditResult::Rewritten);
    ItemRecord second;
    second.OwnerName = "second edit";
    // EditAtTill is given the content the operator saw. The first edit has changed the file since,
    // so asRead no longer matches and the second edit must not overwrite it.
    EXPECT_EQ(EditAtTill(here_, config_, "1", second, asRead, "2:05:01 p.m."), EditResult::ChangedElsewhere);
    EXPECT_EQ(EditMessage(EditResult::ChangedElsewhere, "1"),
              "Item 1 was changed at another till: look again");
    EXPECT_NE(ReadBytes(Data("ITEM1.INF")).find("first edit"), std::string::npos);
}

TEST_F(Recovery, ASaleRefusedForTheAccountsWritesNothing) {
    NoteRecordsAtStart(here_, config_.FilePath, 0);
    ASSERT_EQ(RegisterAtTill(here_, config_, 1, {}).result, RegisterResult::Registered);
    // The registration has already written its line, so the journal is compared with this copy
    // rather than with an empty one.
    const std::string journal = Journal();
    // Without ACCOUNTS.KES the commission of 2 cannot be booked, and the sale must be refused
    // before the sold file or a journal line is written.
    std::filesystem::remove(dir_ / "ACCOUNTS.KES");
    SaleRecord sale{"1", "B", "", "", "20"};
    EXPECT_EQ(SellAtTill(here_, config_, sale), SaleResult::CannotOpenAccounts);
    EXPECT_FALSE(std::filesystem::exists(Data("SOLD1.INF")));
    EXPECT_EQ(Journal(), journal);
}

TEST_F(Recovery, ASoldFileThatCannotBeRemovedStopsNewItemCleanly) {
    NoteRecordsAtStart(here_, config_.FilePath, 0);
    // A directory with something in it stands where the sold file would be, so the removal fails
    // for real.
    std::filesystem::create_directories(Data("SOLD1.INF/inside"));
    const TillRegistration done = RegisterAtTill(here_, config_, 1, {});
    EXPECT_EQ(done.result, RegisterResult::CannotDeleteSoldFile);
    EXPECT_FALSE(GivesNumberBack(done.result));
    EXPECT_EQ(RegisterMessage(done.result, "1"), "DISK ERROR: Cannot delete file SOLD1.INF");
    EXPECT_EQ(Accounts(), kZero);
    EXPECT_FALSE(std::filesystem::exists(Data("ITEM1.INF")));
    // The full listing also shows that no staged TILL copy stays behind after the refusal.
    EXPECT_EQ(testutil::Entries(Data("")),
              (std::vector<std::string>{"JOURNAL.KES", "KESBO.LCK", "SOLD1.INF"}));
}

}  // namespace
