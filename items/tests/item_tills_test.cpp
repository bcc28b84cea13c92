// Several tills on one item directory: records made by another till (a real other process, or
// a file this till never saw) are never replaced, numbers move on, and a till alone behaves
// as it always did.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "items/item_operations.h"
#include "platform/os/clock.h"
#include "platform/os/file_lock.h"
#include "platform/os/tests/other_process.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testutil::OtherProcess;
using testutil::ReadBytes;
using testutil::WriteBytes;

// A registration writes at least ten lines, this is only one, so a file still equal to these bytes
// was plainly not replaced.
constexpr const char* kForeign = "another till's record\r\n";

// Each test gets its own temporary directory, with the item files in DATA and ACCOUNTS.KES one
// level above, in the working directory. The test process plays one till; the other till is either
// a file written directly with WriteBytes or a real second process.
class Tills : public testing::Test {
protected:
    Tills() {
        std::filesystem::create_directory(dir_ / "DATA");
        WriteBytes(dir_ / "ACCOUNTS.KES", "0\r\n0\r\n");
        os::SetClockForTesting(os::LocalTime{2024, 3, 9, 14, 5, 0});
        config_.RallyName = "Dayton";
        config_.FilePath = dir_ / "DATA";
        // With these settings a sale at 20 adds 2 to the first accounts line, and each
        // registration adds 0.5 to the second. The totals expected in the tests are built from
        // these two amounts.
        config_.CommissionPercent = "10";
        config_.ChargePerItem = "0.5";
        config_.ChargeBreak = "10";
    }
    // The clock is set through a free function and not held by the fixture, so it must be reset
    // here or the fixed time would carry over into later tests.
    ~Tills() override { os::SetClockForTesting(std::nullopt); }

    std::string Data(const std::string& name) const { return dir_ / ("DATA/" + name); }
    std::string Accounts() const { return ReadBytes(dir_ / "ACCOUNTS.KES"); }
    static ItemRecord Owner(const std::string& name) {
        ItemRecord record;
        record.OwnerName = name;
        return record;
    }
    // The owner's name on line 3 of an item file.
    std::string OwnerIn(const std::string& name) const {
        const std::string bytes = ReadBytes(Data(name));
        std::size_t at = 0;
        // Each pass steps over one line end. With "h1\r\nh2\r\nfirst\r\n" the position goes 0, 4,
        // 8, and the text from 8 up to the next line end at 13 is "first".
        for (int line = 0; line < 2 && at != std::string::npos; ++line) at = bytes.find("\r\n", at) + 2;
        return bytes.substr(at, bytes.find("\r\n", at) - at);
    }
    SaleRecord Sale(const std::string& number, const std::string& buyer, const std::string& price) const {
        SaleRecord sale;
        sale.ItemNumber = number;
        sale.BuyerName = buyer;
        sale.BuyingPrice = price;
        return sale;
    }
    // Lets a second process take KESBO.LCK and sit on it. The caller has to keep the returned
    // object for as long as the lock should stay held, as the other process is owned by it.
    std::unique_ptr<OtherProcess> HoldItemLock() const {
        auto holder = std::make_unique<OtherProcess>([path = Data("KESBO.LCK")](const auto& report) {
            os::FileLock lock;
            report(lock.Acquire(path, 1s) == os::LockResult::Locked ? "locked" : "failed");
            testutil::StayUntilKilled();
        });
        // NextLine waits for the report, so the lock is really taken before the caller goes on.
        // EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_EQ(holder->NextLine(), "locked");
        return holder;
    }

    // Must stay above chdir_, which is built from its path. Members are destroyed in reverse
    // order, so the working directory is dealt with before the temporary directory goes.
    testutil::TempDir dir_;
    testutil::ScopedChdir chdir_{dir_.path()};
    TConfig config_;
};

TEST_F(Tills, AloneANumberSetBackIsRegisteredAgainOverItsOldFile) {
    WriteBytes(Data("ITEM1.INF"), "from this morning\r\n");
    // The 1 is the highest number found at start-up. ITEM1.INF is therefore counted as this till's
    // own, which is what lets item 1 be registered over it further down.
    NoteRecordsAtStart(config_.FilePath, 1);
    for (std::int16_t n : {2, 3}) {
        const TillRegistration done = RegisterAtTill(config_, n, Owner("first"));
        EXPECT_EQ(done.result, RegisterResult::Registered);
        EXPECT_EQ(done.number, n);
    }
    // The operator sets LastItemNumber back to 0: items 1 and 2 are taken in again.
    for (std::int16_t n : {1, 2}) {
        EXPECT_EQ(NextNumberForTill(config_.FilePath, n), n);
        const TillRegistration done = RegisterAtTill(config_, n, Owner("again"));
        EXPECT_EQ(done.result, RegisterResult::Registered);
        EXPECT_EQ(done.number, n);
        EXPECT_EQ(OwnerIn("ITEM" + std::to_string(n) + ".INF"), "again");
    }
    EXPECT_EQ(OwnerIn("ITEM3.INF"), "first");
    // Four registrations were made (2, 3, 1 and 2 again), and 4 times 0.5 gives 2. Registering
    // over an old file is charged like any other.
    EXPECT_EQ(Accounts(), " 0.0000000000E+00\r\n 2.0000000000E+00\r\n");
    // Nothing but the records and the lock is left in the directory.
    EXPECT_EQ(testutil::Entries(Data("")),
              (std::vector<std::string>{"ITEM1.INF", "ITEM2.INF", "ITEM3.INF", "KESBO.LCK"}));
}

TEST_F(Tills, AnEditedItemIsStillThisTillsOwn) {
    NoteRecordsAtStart(config_.FilePath, 0);
    ASSERT_EQ(RegisterAtTill(config_, 1, Owner("first")).number, 1);
    WriteBytes(Data("ITEM1.INF"), "edited here\r\n");
    // ITEM1.INF was rewritten outside RegisterAtTill, so the till has to be told that the new
    // content is its own. Getting 1 back, and not 2, shows that the file was replaced and not
    // passed over.
    NoteOwnRecord(config_.FilePath, ItemFileKind::Item, "1");
    EXPECT_EQ(RegisterAtTill(config_, 1, Owner("again")).number, 1);
}

TEST_F(Tills, ANumberTakenAtAnotherTillMovesTheItemOn) {
    NoteRecordsAtStart(config_.FilePath, 0);
    ASSERT_EQ(RegisterAtTill(config_, 1, Owner("mine")).number, 1);
    // Another till takes 2 and 3 while this till's dialog shows " Item [2]".
    WriteBytes(Data("ITEM2.INF"), kForeign);
    WriteBytes(Data("ITEM3.INF"), kForeign);
    // Files 2 and 3 exist but were never noted by this till, so the number moves past both and
    // stops at 4, the first one free.
    const TillRegistration done = RegisterAtTill(config_, 2, Owner("mine too"));
    EXPECT_EQ(done.result, RegisterResult::Registered);
    EXPECT_EQ(done.number, 4);
    EXPECT_EQ(ReadBytes(Data("ITEM2.INF")), kForeign);
    EXPECT_EQ(ReadBytes(Data("ITEM3.INF")), kForeign);
    EXPECT_EQ(OwnerIn("ITEM4.INF"), "mine too");
    // The number also stands inside the record, so the heading must carry the 4 that was given and
    // not the 2 that was asked for.
    EXPECT_NE(ReadBytes(Data("ITEM4.INF")).find("ITEM NUMBER4 Time:"), std::string::npos);
    EXPECT_EQ(MovedNumberMessage(2, 4), "Item 2 was taken at another till: registered as 4");
    // A New Item that would offer a number of theirs learns of it before it shows the number.
    EXPECT_EQ(NextNumberForTill(config_.FilePath, 3), 4);
    // No ITEM5.INF exists, so 5 comes back unchanged. The 4 offered just above does have a file,
    // but one this till wrote itself, and that does not make it move on.
    EXPECT_EQ(NextNumberForTill(config_.FilePath, 5), 5);
    // One registration, one charge.
    EXPECT_EQ(Accounts(), " 0.0000000000E+00\r\n 1.0000000000E+00\r\n");
}

TEST_F(Tills, AnItemFileTheStartUpScanDidNotSeeIsAnotherTills) {
    WriteBytes(Data("ITEM1.INF"), "seen\r\n");
    WriteBytes(Data("ITEM5.INF"), kForeign);  // written just after this till's scan found 1
    // The scan is reported as ending at 1, so a file with a higher number cannot be one it saw,
    // even though ITEM5.INF is already on disk when this call runs.
    NoteRecordsAtStart(config_.FilePath, 1);
    EXPECT_EQ(NextNumberForTill(config_.FilePath, 1), 1);
    EXPECT_EQ(NextNumberForTill(config_.FilePath, 5), 6);
}

// Another till (a process of its own) takes the last numbers while this till's dialog is open:
// the loser is told why its number is too high.
TEST_F(Tills, NoNumberIsLeftBelowTheHighest) {
    // Both tills start from the same highest number, 497, so each believes that 498 is the next
    // one free.
    NoteRecordsAtStart(config_.FilePath, 497);
    OtherProcess other([config = config_](const auto& report) {
        NoteRecordsAtStart(config.FilePath, 497);
        for (std::int16_t n : {498, 499}) {
            const TillRegistration done = RegisterAtTill(config, n, Owner("first"));
            report(done.result == RegisterResult::Registered ? std::to_string(done.number) : "failed");
        }
    });
    // Waiting for both reports makes the order certain: 498 and 499 are taken, and their charges
    // are in the accounts, before those are read into charged and this till tries 498.
    EXPECT_EQ(other.NextLine(), "498");
    EXPECT_EQ(other.NextLine(), "499");
    const std::string charged = Accounts();
    const TillRegistration done = RegisterAtTill(config_, 498, Owner("late"));
    EXPECT_EQ(done.result, RegisterResult::TooHigh);
    // Moving on from 498 passes 498 and 499 and ends at 500, one beyond the last number allowed.
    // Unlike the busy lock or missing accounts, this result does not give the number back.
    EXPECT_EQ(done.number, 500);
    EXPECT_FALSE(GivesNumberBack(done.result));
    EXPECT_EQ(
        RegisterMessage(done.result, "500"),
        "\r\x03This item is invalid!\r\x03Item number too high!\r\x03The last number, 499, was taken at "
        "another till");
    EXPECT_EQ(OwnerIn("ITEM499.INF"), "first");
    EXPECT_EQ(Accounts(), charged);
    EXPECT_FALSE(std::filesystem::exists(Data("ITEM500.INF")));
}

TEST_F(Tills, NoNumberIsLeftBelowTheHighestOfFilesMadeElsewhere) {
    NoteRecordsAtStart(config_.FilePath, 497);
    WriteBytes(Data("ITEM498.INF"), kForeign);
    WriteBytes(Data("ITEM499.INF"), kForeign);
    const TillRegistration done = RegisterAtTill(config_, 498, Owner("late"));
    EXPECT_EQ(done.result, RegisterResult::TooHigh);
    // These are still the constructor's zeros, so a registration refused as too high never rewrote
    // the accounts.
    EXPECT_EQ(Accounts(), "0\r\n0\r\n");
    EXPECT_FALSE(std::filesystem::exists(Data("ITEM500.INF")));
}

TEST_F(Tills, TheFailuresOfATillAloneStayAsTheyWere) {
    NoteRecordsAtStart(config_.FilePath, 0);
    std::filesystem::create_directory(Data("ITEM1.INF"));  // an item file that cannot be created
    TillRegistration done = RegisterAtTill(config_, 1, Owner("x"));
    EXPECT_EQ(done.result, RegisterResult::CannotCreateItemFile);
    // A name that cannot be created is not mistaken for another till's record: the number stays 1
    // and does not move on to 2.
    EXPECT_EQ(done.number, 1);
    EXPECT_EQ(Accounts(), "0\r\n0\r\n");

    std::filesystem::remove(dir_ / "ACCOUNTS.KES");
    done = RegisterAtTill(config_, 2, Owner("x"));
    EXPECT_EQ(done.result, RegisterResult::CannotFindAccounts);
    EXPECT_TRUE(GivesNumberBack(done.result));
    // A registration that cannot be charged must leave no item file, or the item would be on sale
    // without its charge in the accounts.
    EXPECT_FALSE(std::filesystem::exists(Data("ITEM2.INF")));
    // No staging file is left behind either.
    EXPECT_EQ(testutil::Entries(Data("")), (std::vector<std::string>{"ITEM1.INF", "KESBO.LCK"}));

    config_.FilePath = dir_ / "GONE";  // the share dropped: the usual message, nothing written
    // ACCOUNTS.KES is still missing at this point, so the result also shows that an unusable item
    // directory is reported ahead of missing accounts.
    EXPECT_EQ(RegisterAtTill(config_, 3, Owner("x")).result, RegisterResult::CannotCreateItemFile);
}

TEST_F(Tills, ALockHeldTooLongFailsEveryOperationCleanly) {
    NoteRecordsAtStart(config_.FilePath, 0);
    ASSERT_EQ(RegisterAtTill(config_, 1, Owner("x")).number, 1);
    // Taken only after item 1 is registered, since that needs the lock too. The variable lives to
    // the end of the test, so all three operations below meet a held lock.
    const auto holder = HoldItemLock();
    const TillRegistration done = RegisterAtTill(config_, 2, Owner("y"));
    EXPECT_EQ(done.result, RegisterResult::ItemFilesBusy);
    EXPECT_TRUE(GivesNumberBack(done.result));
    EXPECT_EQ(RegisterMessage(done.result, "2"),
              "The item files are in use at another till: please try again");
    // Item 1 is on sale and neither sold nor reclaimed, so the lock is the only thing that can
    // refuse this sale and the reclaim after it.
    EXPECT_EQ(SellAtTill(config_, Sale("1", "B", "20")), SaleResult::ItemFilesBusy);
    EXPECT_EQ(ReclaimAtTill(config_, "1"), ReclaimResult::ItemFilesBusy);
    EXPECT_EQ(testutil::Entries(Data("")), (std::vector<std::string>{"ITEM1.INF", "KESBO.LCK"}));
    // The 0.5 is the charge for item 1 alone; the refused registration and sale added nothing.
    EXPECT_EQ(Accounts(), " 0.0000000000E+00\r\n 5.0000000000E-01\r\n");
}

TEST_F(Tills, ASaleOrReclaimMadeAtAnotherTillIsNeverReplaced) {
    NoteRecordsAtStart(config_.FilePath, 0);
    ASSERT_EQ(RegisterAtTill(config_, 1, Owner("x")).number, 1);
    ASSERT_EQ(RegisterAtTill(config_, 2, Owner("y")).number, 2);
    // This till sells 1 twice, as a till alone may: the second sale replaces the first.
    ASSERT_EQ(SellAtTill(config_, Sale("1", "first buyer", "20")), SaleResult::Recorded);
    ASSERT_EQ(SellAtTill(config_, Sale("1", "second buyer", "20")), SaleResult::Recorded);
    EXPECT_NE(ReadBytes(Data("SOLD1.INF")).find("second buyer"), std::string::npos);
    // Another till sold 2 and reclaimed 1 meanwhile.
    WriteBytes(Data("SOLD2.INF"), kForeign);
    WriteBytes(Data("REC1.INF"), kForeign);
    // SOLD2.INF exists but this till did not write it, which is the difference from the repeated
    // sale of item 1 that went through above.
    EXPECT_EQ(SellAtTill(config_, Sale("2", "late buyer", "20")), SaleResult::SoldElsewhere);
    EXPECT_EQ(SaleMessage(SaleResult::SoldElsewhere, "2"), "Item 2 was sold at another till!");
    EXPECT_EQ(ReclaimAtTill(config_, "1"), ReclaimResult::ReclaimedElsewhere);
    EXPECT_EQ(ReclaimMessage(ReclaimResult::ReclaimedElsewhere, "1"),
              "Item 1 was reclaimed at another till!");
    EXPECT_EQ(ReadBytes(Data("SOLD2.INF")), kForeign);
    EXPECT_EQ(ReadBytes(Data("REC1.INF")), kForeign);
    // Two commissions of 2, none for the refused sale.
    EXPECT_EQ(Accounts(), " 4.0000000000E+00\r\n 1.0000000000E+00\r\n");
    // This till's own reclaim is replaced as before.
    ASSERT_EQ(ReclaimAtTill(config_, "2"), ReclaimResult::Reclaimed);
    // Item 2 still has the other till's SOLD2.INF, so a sale file does not stop a reclaim; what
    // counts is who wrote REC2.INF.
    ASSERT_EQ(ReclaimAtTill(config_, "2"), ReclaimResult::Reclaimed);
}

// Two real tills, each with its own idea of LastItemNumber, registering as fast as they can.
TEST_F(Tills, TwoTillsRegisteringAtOnceGetDistinctNumbersAndEveryCharge) {
    constexpr int kEach = 40;
    std::vector<std::unique_ptr<OtherProcess>> tills;
    for (const char* name : {"A", "B"}) {
        // This runs in the other process, where variables it changes are not seen by the test.
        // Results therefore come back as report lines of number, blank and owner, such as "12 A5".
        tills.push_back(std::make_unique<OtherProcess>([this, name](const auto& report) {
            NoteRecordsAtStart(config_.FilePath, 0);
            std::int16_t last = 0;
            for (int i = 0; i < kEach; ++i) {
                const std::string owner = std::string(name) + std::to_string(i);
                // This is only a suggestion: the other till may take the number before
                // RegisterAtTill runs. That is why last is set from done.number and not from
                // wanted.
                const std::int16_t wanted =
                    NextNumberForTill(config_.FilePath, static_cast<std::int16_t>(last + 1));
                const TillRegistration done = RegisterAtTill(config_, wanted, Owner(owner));
                if (done.result != RegisterResult::Registered) {
                    report("failed");
                    return;
                }
                last = done.number;
                report(std::to_string(done.number) + " " + owner);
            }
        }));
    }
    std::map<int, std::string> ticketed;  // number on each ticket -> owner
    for (auto& till : tills) {
        for (int i = 0; i < kEach; ++i) {
            const std::string line = till->NextLine();
            const auto blank = line.find(' ');
            ASSERT_NE(blank, std::string::npos) << line;
            // emplace refuses a key that is already there, so a number given out by both tills
            // fails here.
            EXPECT_TRUE(ticketed.emplace(std::stoi(line.substr(0, blank)), line.substr(blank + 1)).second)
                << line;
        }
    }
    ASSERT_EQ(ticketed.size(), 2u * kEach);
    EXPECT_EQ(ticketed.begin()->first, 1);
    // There are 80 distinct numbers, the lowest 1 and the highest 80, which leaves no room for a
    // gap.
    EXPECT_EQ(ticketed.rbegin()->first, 2 * kEach);  // no number skipped
    // The owner on each ticket must also be in the file of that number; a till that overwrote the
    // other's record would show up as a wrong name.
    for (const auto& [number, owner] : ticketed)
        EXPECT_EQ(OwnerIn("ITEM" + std::to_string(number) + ".INF"), owner);
    // 80 registrations at 0.5 make 40. A smaller sum would mean that one process had overwritten
    // the other's update of the accounts.
    EXPECT_EQ(Accounts(), " 0.0000000000E+00\r\n 4.0000000000E+01\r\n");
}

}  // namespace
