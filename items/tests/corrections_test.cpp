// A sale voided and a reclaim undone: the item back on sale, exactly the sale's commission off
// the accounts, the record file kept under its own name, a whole line in the journal, and a
// stop at any point finished or undone at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "items/corrections.h"
#include "items/item_operations.h"
#include "items/journal.h"
#include "items/till_session.h"
#include "platform/os/clock.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadBytes;
using testutil::WriteBytes;

class Corrections : public testing::Test {
protected:
    Corrections() {
        fs::create_directory(dir_ / "DATA");
        WriteBytes(dir_ / "ACCOUNTS.KES", "0\r\n0\r\n");
        // A fixed time lets the tests compare whole journal lines, date and time included.
        os::SetClockForTesting(os::LocalTime{2024, 3, 9, 14, 5, 0});
        config_.FilePath = dir_ / "DATA";
        config_.RallyName = "Dayton";
        config_.ChargePerItem = "0.5";
        config_.CommissionPercent = "10";
        config_.ChargeBreak = "10";
    }
    // The clock is set for the whole process, so a time left in place would reach the tests that
    // run afterwards.
    ~Corrections() override { os::SetClockForTesting(std::nullopt); }

    std::string Data(const std::string& name) const { return dir_ / ("DATA/" + name); }
    std::string Accounts() const { return ReadBytes(dir_ / "ACCOUNTS.KES"); }
    std::string Journal() const { return ReadBytes(Data("JOURNAL.KES")); }
    // Finds the closing line break and the one before it, and returns what lies between. For
    // "a\r\nb\r\n" these are at 4 and 1, which gives "b". With a single line there is no earlier
    // break and the text starts at 0. The journal must hold at least one whole line.
    std::string LastLine() const {
        const std::string journal = Journal();
        const std::size_t end = journal.rfind("\r\n");
        const std::size_t start = journal.rfind("\r\n", end - 1);
        return journal.substr(start == std::string::npos ? 0 : start + 2,
                              end - (start == std::string::npos ? 0 : start + 2));
    }

    // ASSERT_EQ returns only from this helper: after a failure the calling test runs on, already
    // marked as failed. The same holds for Sell.
    void Register(std::int16_t number) {
        ItemRecord record;
        record.OwnerName = "Ann Owner";
        record.Description = "FT-101 transceiver";
        record.AskingPrice = "30";
        ASSERT_EQ(RegisterAtTill(here_, config_, number, record).result, RegisterResult::Registered);
    }
    void Sell(const std::string& number, const std::string& price) {
        SaleRecord sale;
        sale.ItemNumber = number;
        sale.BuyerName = "Bob Buyer";
        sale.BuyingPrice = price;
        ASSERT_EQ(SellAtTill(here_, config_, sale), SaleResult::Recorded);
    }
    // Finds and voids in one go, passing on a refusal from either step. When the search refuses,
    // kept is left as it was. Tests that look at the sale found, or change something before the
    // void, call the two steps themselves.
    CorrectionResult Void(const std::string& number, std::string* kept = nullptr) {
        SaleToVoid found;
        const CorrectionResult result = FindSaleToVoid(here_, config_, number, found);
        if (result != CorrectionResult::Done) return result;
        return VoidSaleAtTill(here_, config_, found, kept);
    }

    testutil::TempDir dir_;
    // Takes its path from dir_, so it must be declared after it.
    testutil::ScopedChdir chdir_{dir_.path()};
    TConfig config_;
    TillState here_{"stall-pc:/stall#1"};
};

// The sales book 2.55 and 1.235, together 3.785. Voiding item 1 has to leave exactly 1.235, and
// both registration charges, 1.0 in all, stay.
TEST_F(Corrections, AVoidTakesOffExactlyItsSalesCommissionAndKeepsTheSaleFile) {
    Register(1);
    Register(2);
    Sell("1", "25.50");
    Sell("2", "12.35");
    ASSERT_EQ(Accounts(), " 3.7850000000E+00\r\n 1.0000000000E+00\r\n");
    // Kept to show that the void gives the file a new name without changing a byte.
    const std::string sold = ReadBytes(Data("SOLD1.INF"));

    SaleToVoid found;
    ASSERT_EQ(FindSaleToVoid(here_, config_, "1", found), CorrectionResult::Done);
    EXPECT_EQ(found.sale.BuyerName, "Bob Buyer");
    EXPECT_EQ(found.sale.BuyingPrice, "25.50");
    EXPECT_EQ(found.description, "FT-101 transceiver");
    EXPECT_DOUBLE_EQ(found.commission, 2.55);
    EXPECT_FALSE(found.byTodaysRule);
    std::string kept;
    ASSERT_EQ(VoidSaleAtTill(here_, config_, found, &kept), CorrectionResult::Done);

    EXPECT_EQ(kept, "VOID1.1");
    EXPECT_EQ(Accounts(), " 1.2350000000E+00\r\n 1.0000000000E+00\r\n");
    EXPECT_FALSE(fs::exists(Data("SOLD1.INF")));
    EXPECT_EQ(ReadBytes(Data("VOID1.1")), sold);
    EXPECT_EQ(StatusOf(config_.FilePath, "1"), ItemStatus::OnSale);
    EXPECT_EQ(StatusOf(config_.FilePath, "2"), ItemStatus::Sold);
    // Compared whole, because recovery depends on these fields: the kept name and the totals
    // before and after. Only the commission differs between the two pairs.
    EXPECT_EQ(LastLine(),
              "+ 2024-03-09 14:05:00 VOID till=\"stall-pc:/stall#1\" item=\"1\" file=\"SOLD1.INF\" "
              "stage=\"\" kept=\"VOID1.1\" price=\"25.50\" before=\" 3.7850000000E+00\",\" "
              "1.0000000000E+00\" after=\" 1.2350000000E+00\",\" 1.0000000000E+00\"");
}

TEST_F(Corrections, VoidingTheLastSalePutsBackTheVeryTotalsBeforeIt) {
    Register(1);
    // Read after Register, so it already holds the 0.5 charge in the form the program writes, not
    // the plain zeros of the fixture.
    const std::string before = Accounts();
    Sell("1", "33.33");
    ASSERT_NE(Accounts(), before);
    ASSERT_EQ(Void("1"), CorrectionResult::Done);
    // The bytes are compared, not the values: 3.333 is added and taken off again, and a difference
    // in the last printed digit would fail.
    EXPECT_EQ(Accounts(), before);
}

TEST_F(Corrections, TheCommissionIsTheOneTheSaleBookedNotTodaysRate) {
    Register(1);
    Sell("1", "20");
    // A commission worked out by the new rate would be 10, not the 2.0 booked at the sale.
    config_.CommissionPercent = "50";  // changed after the sale
    SaleToVoid found;
    ASSERT_EQ(FindSaleToVoid(here_, config_, "1", found), CorrectionResult::Done);
    EXPECT_DOUBLE_EQ(found.commission, 2.0);
    ASSERT_EQ(VoidSaleAtTill(here_, config_, found), CorrectionResult::Done);
    EXPECT_EQ(Accounts(), " 0.0000000000E+00\r\n 5.0000000000E-01\r\n");
}

TEST_F(Corrections, ASaleFileNoLineNamesIsWorkedOutByTodaysRuleAndSaidSo) {
    Register(1);
    // Written by hand instead of through Sell, so the journal has no sale line to read the
    // commission from. The price is the sixth line: 10 percent of 40 is 4.0, which takes the
    // accounts from 9.0 to 5.0.
    WriteBytes(Data("SOLD1.INF"), "Dayton\r\nSOLD\r\nBob\r\n\r\n\r\n40\r\n");
    WriteBytes(dir_ / "ACCOUNTS.KES", " 9.0000000000E+00\r\n 5.0000000000E-01\r\n");
    // A till started with the file there takes it for its own; one that saw it appear does not.
    SaleToVoid found;
    EXPECT_EQ(FindSaleToVoid(here_, config_, "1", found), CorrectionResult::SoldElsewhere);
    TillState started{"stall-pc:/stall#1"};
    // Has to come after the file is written, since the till is meant to find it already there.
    NoteRecordsAtStart(started, config_.FilePath, 1);
    ASSERT_EQ(FindSaleToVoid(started, config_, "1", found), CorrectionResult::Done);
    EXPECT_TRUE(found.byTodaysRule);
    EXPECT_DOUBLE_EQ(found.commission, 4.0);
    ASSERT_EQ(VoidSaleAtTill(started, config_, found), CorrectionResult::Done);
    EXPECT_EQ(Accounts(), " 5.0000000000E+00\r\n 5.0000000000E-01\r\n");
}

TEST_F(Corrections, ASaleAtOrBelowTheBreakIsVoidedWithoutTouchingTheAccounts) {
    Register(1);
    // The break itself is still free of commission: only a price above 10 books any.
    Sell("1", "10");
    const std::string accounts = Accounts();
    ASSERT_EQ(Void("1"), CorrectionResult::Done);
    EXPECT_EQ(Accounts(), accounts);
    // With no totals to change, the line carries none, yet the sale file is still kept under its
    // void name.
    EXPECT_EQ(LastLine().find("before="), std::string::npos) << LastLine();
    EXPECT_TRUE(fs::exists(Data("VOID1.1")));
}

// The number after the point counts up, so the second void does not overwrite the first one's
// file. Both commissions, 1.5 and 1.8, have come off at the end.
TEST_F(Corrections, EachVoidOfOneItemIsKeptUnderANameOfItsOwn) {
    Register(1);
    Sell("1", "15");
    ASSERT_EQ(Void("1"), CorrectionResult::Done);
    Sell("1", "18");
    std::string kept;
    ASSERT_EQ(Void("1", &kept), CorrectionResult::Done);
    EXPECT_EQ(kept, "VOID1.2");
    EXPECT_EQ(Accounts(), " 0.0000000000E+00\r\n 5.0000000000E-01\r\n");
    EXPECT_TRUE(fs::exists(Data("VOID1.1")));
}

TEST_F(Corrections, RefusalsWriteNothing) {
    Register(1);
    EXPECT_EQ(Void("1"), CorrectionResult::NotSold);
    // Item 9 was not even registered, and gets the same answer as an item still on sale.
    EXPECT_EQ(Void("9"), CorrectionResult::NotSold);
    Sell("1", "20");
    SaleToVoid found;
    ASSERT_EQ(FindSaleToVoid(here_, config_, "1", found), CorrectionResult::Done);
    // The sale changes while the confirmation is open: sold again at this till.
    Sell("1", "22");
    // Taken after the second sale, which itself writes to the journal and the accounts; taken
    // earlier, they would differ for that reason alone.
    const std::string journal = Journal();
    const std::string accounts = Accounts();
    // The sale found was at 20 and the one on disk is at 22, so the void confirmed by the operator
    // no longer fits.
    EXPECT_EQ(VoidSaleAtTill(here_, config_, found), CorrectionResult::Changed);
    EXPECT_EQ(Journal(), journal);
    EXPECT_EQ(Accounts(), accounts);
    EXPECT_TRUE(fs::exists(Data("SOLD1.INF")));
    EXPECT_FALSE(fs::exists(Data("VOID1.1")));
}

TEST_F(Corrections, ASaleBookedAtAnotherInstallationIsVoidedThere) {
    Register(1);
    // Works in the same temporary directory; its name alone stands for another installation.
    TillState elsewhere{"laptop:/till2#1"};
    SaleRecord sale;
    sale.ItemNumber = "1";
    sale.BuyingPrice = "20";
    ASSERT_EQ(SellAtTill(elsewhere, config_, sale), SaleResult::Recorded);
    SaleToVoid found;
    EXPECT_EQ(FindSaleToVoid(here_, config_, "1", found), CorrectionResult::SoldElsewhere);
    EXPECT_EQ(CorrectionMessage(CorrectionResult::SoldElsewhere, "1"),
              "Item 1 was sold at a till with its own ACCOUNTS.KES: void it there");
}

// A real fault: an ACCOUNTS.KES nobody may write cannot take the commission off, so the sale
// stays as it was and the journal holds no void.
TEST_F(Corrections, AnAccountsFileThatCannotBeWrittenKeepsTheSale) {
    Register(1);
    Sell("1", "20");
    const std::string journal = Journal();
    // Only writing is taken away. The accounts can still be read, so the failure comes from
    // replacing them.
    fs::permissions(dir_ / "ACCOUNTS.KES",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(Void("1"), CorrectionResult::CannotCreateAccounts);
    // Given back before the checks, so that a failed check does not leave the file without write
    // permission.
    fs::permissions(dir_ / "ACCOUNTS.KES", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(fs::exists(Data("SOLD1.INF")));
    EXPECT_FALSE(fs::exists(Data("VOID1.1")));
    EXPECT_EQ(Journal(), journal);
    EXPECT_EQ(CorrectionMessage(CorrectionResult::CannotCreateAccounts, "1"), "Cannot create ACCOUNTS.KES");
}

// Unlike a void, undoing a reclaim moves no money: the accounts stay as the reclaim left them, and
// the journal line carries neither price nor totals.
TEST_F(Corrections, AnUndoneReclaimPutsTheItemBackOnSaleAndKeepsTheFile) {
    Register(1);
    ASSERT_EQ(ReclaimAtTill(here_, config_, "1"), ReclaimResult::Reclaimed);
    const std::string reclaim = ReadBytes(Data("REC1.INF"));
    const std::string accounts = Accounts();
    ReclaimToUndo found;
    ASSERT_EQ(FindReclaimToUndo(config_, "1", found), CorrectionResult::Done);
    EXPECT_EQ(found.ownerName, "Ann Owner");
    // rfind with position 0 tests only the beginning of the text; the rest of the line is left
    // open.
    EXPECT_EQ(found.reclaimLine.rfind("Reclaimed at ", 0), 0u) << found.reclaimLine;
    std::string kept;
    ASSERT_EQ(UndoReclaimAtTill(here_, config_, found, &kept), CorrectionResult::Done);
    EXPECT_EQ(kept, "UNREC1.1");
    EXPECT_EQ(ReadBytes(Data("UNREC1.1")), reclaim);
    EXPECT_FALSE(fs::exists(Data("REC1.INF")));
    EXPECT_EQ(StatusOf(config_.FilePath, "1"), ItemStatus::OnSale);
    EXPECT_EQ(Accounts(), accounts);
    EXPECT_EQ(LastLine(),
              "+ 2024-03-09 14:05:00 UNDO till=\"stall-pc:/stall#1\" item=\"1\" file=\"REC1.INF\" "
              "stage=\"\" kept=\"UNREC1.1\"");
    // The file now bears its kept name, so a second search finds no reclaim to undo.
    EXPECT_EQ(FindReclaimToUndo(config_, "1", found), CorrectionResult::NotReclaimed);
}

// Where a void of item 1 can stop once its line is written: the sold file linked under its kept
// name or not yet, its old name removed or not, the commission taken off or not.
struct VoidStop {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* name;
    bool linked;       // VOID1.1 is there
    bool unlinked;     // SOLD1.INF is gone
    bool accountsOff;  // ACCOUNTS.KES holds the totals after
    // Whether the next start completes the void or restores the sale.
    bool finished;
    // The one notice expected, word for word.
    const char* told;
};

// Corrections already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class VoidStops : public Corrections, public testing::WithParamInterface<VoidStop> {};

// Builds the stop by hand: a real sale, then the void's journal line, then as many of its later
// steps as the case calls for. A fresh till then recovers, and the files, the accounts, the
// journal and the notice must all agree on the same outcome.
TEST_P(VoidStops, AreFinishedOrUndoneAndTold) {
    const VoidStop& c = GetParam();
    Register(1);
    Sell("1", "20");
    const std::string sold = ReadBytes(Data("SOLD1.INF"));
    const std::string before = Accounts();
    // The sale at 20 booked 2.0, so the void brings the commission to zero and leaves the 0.5
    // charge.
    const std::string after = " 0.0000000000E+00\r\n 5.0000000000E-01\r\n";
    JournalEntry entry;
    entry.date = "2024-03-09";
    entry.time = "14:06:00";
    entry.operation = JournalOperation::VoidSale;
    // Another slot of the same installation than the till that recovers below: a stopped operation
    // need not wait for its own till.
    entry.till = "stall-pc:/stall#2";
    entry.item = "1";
    entry.file = "SOLD1.INF";
    entry.kept = "VOID1.1";
    entry.price = "20";
    // Must equal what Sell left in ACCOUNTS.KES, as these totals describe the change the void was
    // about to make.
    entry.before = AccountsLines{" 2.0000000000E+00", " 5.0000000000E-01"};
    entry.after = AccountsLines{" 0.0000000000E+00", " 5.0000000000E-01"};
    WriteBytes(Data("JOURNAL.KES"), Journal() + JournalLine(entry) + "\r\n");
    // The link has to be made before the old name is removed, or there would be no file left to
    // link to.
    if (c.linked) fs::create_hard_link(Data("SOLD1.INF"), Data("VOID1.1"));
    if (c.unlinked) fs::remove(Data("SOLD1.INF"));
    if (c.accountsOff) WriteBytes(dir_ / "ACCOUNTS.KES", after);

    TillState till{"stall-pc:/stall#1"};
    ASSERT_TRUE(RecoverStoppedOperations(till, config_.FilePath));
    // Comparing the whole list also shows that nothing else was told.
    EXPECT_EQ(TakeNotices(till), std::vector<std::string>{c.told});
    EXPECT_EQ(Accounts(), c.finished ? after : before);
    EXPECT_EQ(fs::exists(Data("SOLD1.INF")), !c.finished);
    EXPECT_EQ(fs::exists(Data("VOID1.1")), c.finished);
    if (c.finished) {
        EXPECT_EQ(ReadBytes(Data("VOID1.1")), sold);
    }
    // '>' begins the line of an operation finished by recovery, '<' that of one taken back; a void
    // that ran through has '+'.
    EXPECT_EQ(LastLine()[0], c.finished ? '>' : '<');
    EXPECT_EQ(StatusOf(config_.FilePath, "1"), c.finished ? ItemStatus::OnSale : ItemStatus::Sold);
}

constexpr const char* kVoidKept =
    "The sale of item 1 was voided when the program stopped: the void and its commission are kept";
constexpr const char* kVoidTakenBack =
    "The sale of item 1 was voided when the program stopped: the void and its commission are taken back";

// The kept name decides. Without VOID1.1 the void is taken back; once it exists the void is
// completed, whether or not SOLD1.INF is gone and the accounts are changed.
INSTANTIATE_TEST_SUITE_P(Points, VoidStops,
                         testing::Values(VoidStop{"LineOnly", false, false, false, false, kVoidTakenBack},
                                         VoidStop{"BothNames", true, false, false, true, kVoidKept},
                                         VoidStop{"Moved", true, true, false, true, kVoidKept},
                                         VoidStop{"MovedAndBooked", true, true, true, true, kVoidKept}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same turning point for an undone reclaim: UNREC1.1 exists, so recovery removes the old name
// and the item is on sale again.
TEST_F(Corrections, AnUndoStoppedWithBothNamesIsFinished) {
    Register(1);
    ASSERT_EQ(ReclaimAtTill(here_, config_, "1"), ReclaimResult::Reclaimed);
    JournalEntry entry;
    entry.date = "2024-03-09";
    entry.time = "14:06:00";
    entry.operation = JournalOperation::UndoReclaim;
    entry.till = "stall-pc:/stall#2";
    entry.item = "1";
    entry.file = "REC1.INF";
    entry.kept = "UNREC1.1";
    // The entry is given no totals, since an undo leaves the accounts alone.
    WriteBytes(Data("JOURNAL.KES"), Journal() + JournalLine(entry) + "\r\n");
    // A hard link gives one file two names, the state between linking the new name and removing
    // the old.
    fs::create_hard_link(Data("REC1.INF"), Data("UNREC1.1"));
    TillState till{"stall-pc:/stall#1"};
    ASSERT_TRUE(RecoverStoppedOperations(till, config_.FilePath));
    EXPECT_EQ(TakeNotices(till),
              std::vector<std::string>{
                  "The reclaim of item 1 was undone when the program stopped: the undo is kept"});
    EXPECT_FALSE(fs::exists(Data("REC1.INF")));
    EXPECT_EQ(StatusOf(config_.FilePath, "1"), ItemStatus::OnSale);
}

struct KeptName {
    const char* name;
    bool kept;
};

class KeptNames : public testing::TestWithParam<KeptName> {};

TEST_P(KeptNames, AreToldFromRecordFiles) { EXPECT_EQ(IsKeptFileName(GetParam().name), GetParam().kept); }

// The pairs mark the edges of the pattern. Either case is accepted; five digits pass and six or
// none do not; the last part may reach 999, but not 1000, and has no leading zero. Ordinary record
// files end in INF and are told apart by that. CaseName is needed because the points in these
// names are not allowed in a test's name.
INSTANTIATE_TEST_SUITE_P(Names, KeptNames,
                         testing::Values(KeptName{"VOID7.1", true}, KeptName{"void12345.999", true},
                                         KeptName{"UNREC7.12", true}, KeptName{"VOID7.INF", false},
                                         KeptName{"SOLD7.INF", false}, KeptName{"VOID.1", false},
                                         KeptName{"VOID123456.1", false}, KeptName{"VOID7.01", false},
                                         KeptName{"VOID7.1000", false}, KeptName{"REC7.INF", false}),
                         [](const auto& info) { return testutil::CaseName(info.param.name); });

}  // namespace
