// The sales desk's basket and Pay: what goes in and what is refused, the marked prices, and a
// Pay that records each line exactly as Item Sold would, or says line by line what it could not
// record, with the faults made for real (a directory where a sold file goes, the tills' lock
// held by another process).
#include "items/sales_desk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "accounts/amounts.h"
#include "common/print_document.h"
#include "items/item_operations.h"
#include "items/journal.h"
#include "items/till_session.h"
#include "platform/os/clock.h"
#include "platform/os/dos_path.h"
#include "platform/os/file_lock.h"
#include "tests/support/temp_dir.h"
#ifndef _WIN32
#include <sys/mount.h>

#include "platform/os/tests/other_process.h"
#endif

namespace {

using namespace std::chrono_literals;
using testutil::ReadBytes;
using testutil::WriteBytes;

std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

// The ten lines of an item file as registration writes them.
std::string ItemFile(std::string_view number, std::string_view description, std::string_view callsign,
                     std::string_view asking, std::string_view lowest) {
    return Lines({"Bring and Buy at Dayton", "ITEM NUMBER" + std::string(number) + " Time: 2:05:00 p.m.",
                  "Owner", "1 Road", "0123", callsign, description, asking, lowest, "0"});
}

class Desk : public testing::Test {
protected:
    Desk() {
        std::filesystem::create_directory(dir_ / "DATA");
        WriteBytes(dir_ / "ACCOUNTS.KES", "0\r\n0\r\n");
        os::SetClockForTesting(os::LocalTime{2024, 3, 9, 14, 5, 0});
        config_.RallyName = "Dayton";
        config_.OrganiserName = "G4ABC";
        config_.FilePath = dir_ / "DATA";
        config_.CommissionPercent = "10";
        config_.ChargeBreak = "10";
        Register("1", "Valve receiver", "G3AAA", "20", "15");
        Register("2", "Morse key", "G3BBB", "10", "8");
        Register("3", "SWR bridge", "M0CCC", "10.01", "");
        Register("4", "Rotator", "G3AAA", "45", "40");
        NoteRecordsAtStart(till_, config_.FilePath, 4);
    }
    ~Desk() override { os::SetClockForTesting(std::nullopt); }

    void Register(std::string_view n, std::string_view what, std::string_view call, std::string_view asking,
                  std::string_view lowest) {
        WriteBytes(Data("ITEM" + std::string(n) + ".INF"), ItemFile(n, what, call, asking, lowest));
        os::ForgetDirectoryCache();
    }
    std::string Data(const std::string& name) const { return dir_ / ("DATA/" + name); }
    std::string Accounts() const { return ReadBytes(dir_ / "ACCOUNTS.KES"); }
    Basket Filled(std::initializer_list<const char*> numbers) {
        Basket basket;
        for (const char* n : numbers) EXPECT_EQ(basket.Add(config_, n), AddResult::Added) << n;
        basket.buyerName = "A. Buyer";
        basket.buyerTel = "555";
        basket.buyerAddress = "2 Lane";
        return basket;
    }
    static std::string Sold(std::string_view n, std::string_view price) {
        return Lines(
            {"Bring and Buy at Dayton", "ITEM NUMBER" + std::string(n), "A. Buyer", "555", "2 Lane", price});
    }
#ifndef _WIN32
    std::unique_ptr<testutil::OtherProcess> HoldItemLock() const {
        auto holder =
            std::make_unique<testutil::OtherProcess>([path = Data("KESBO.LCK")](const auto& report) {
                os::FileLock lock;
                report(lock.Acquire(path, 1s) == os::LockResult::Locked ? "locked" : "failed");
                testutil::StayUntilKilled();
            });
        EXPECT_EQ(holder->NextLine(), "locked");
        return holder;
    }
#endif

    testutil::TempDir dir_;
    testutil::ScopedChdir chdir_{dir_.path()};
    TConfig config_;
    TillState till_{"stall-pc:/stall#1"};
};

TEST_F(Desk, ALineShowsTheItemAndItsAskingPriceAsThePriceToPay) {
    Basket basket;
    ASSERT_EQ(basket.Add(config_, "4"), AddResult::Added);
    const BasketLine& line = basket.Lines().front();
    EXPECT_EQ(line.number, "4");
    EXPECT_EQ(line.description, "Rotator");
    EXPECT_EQ(line.callsign, "G3AAA");
    EXPECT_EQ(line.askingPrice, "45");
    EXPECT_EQ(line.price, "45");
    EXPECT_EQ(line.marked, PriceCheck::Plain);
    EXPECT_EQ(MoneyText(basket.Total()), "  45.00");
}

TEST_F(Desk, ANumberThatCannotBeSoldIsRefusedWithItsReason) {
    WriteBytes(Data("SOLD2.INF"), Sold("2", "10"));
    WriteBytes(Data("REC3.INF"), "Reclaimed at 2:05:00 p.m.\r\n");
    std::filesystem::create_directory(Data("ITEM6.INF"));
    os::ForgetDirectoryCache();
    Basket basket;
    ASSERT_EQ(basket.Add(config_, "1"), AddResult::Added);
    const struct {
        const char* number;
        AddResult result;
        const char* text;
    } cases[] = {
        {"9", AddResult::NotRegistered, "Item 9 is not registered"},
        {"01", AddResult::NotRegistered, "Item 01 is not registered"},
        {"2", AddResult::AlreadySold, "Item 2 is already sold"},
        {"3", AddResult::Reclaimed, "Item 3 has been reclaimed"},
        {"1", AddResult::InBasket, "Item 1 is already in the basket"},
        {"", AddResult::NoNumber, "Type or scan an item number"},
        {"6", AddResult::Unreadable, "Cannot read ITEM6.INF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(basket.Add(config_, c.number), c.result);
        EXPECT_EQ(AddRefusalText(c.result, c.number), c.text);
    }
    EXPECT_EQ(basket.Lines().size(), 1u);
}

TEST_F(Desk, APriceBelowTheLowestOrNoPlainAmountIsKeptOnlyOnTheSecondEnter) {
    const struct {
        const char* price;
        PriceCheck check;
    } cases[] = {
        {"45", PriceCheck::Plain},
        {"40", PriceCheck::Plain},
        {"40.5", PriceCheck::Plain},
        {"39.99", PriceCheck::BelowLowest},
        {"5", PriceCheck::BelowLowest},
        {"\x9C"
         "45",
         PriceCheck::NotPlain},
        {"45 ", PriceCheck::NotPlain},
        {"1E2", PriceCheck::NotPlain},
        {"4.505", PriceCheck::NotPlain},
        {".5", PriceCheck::NotPlain},
        {"45.", PriceCheck::NotPlain},
        {"", PriceCheck::NotPlain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        Basket basket = Filled({"4"});
        EXPECT_EQ(basket.EnterPrice(0, c.price), c.check);
        EXPECT_EQ(basket.Lines()[0].price, c.price);
        // The same price again keeps it; a marked basket is not paid meanwhile.
        if (c.check != PriceCheck::Plain) {
            EXPECT_EQ(PayBasket(till_, config_, basket), PayResult::Marked);
            EXPECT_EQ(basket.EnterPrice(0, c.price), PriceCheck::Plain);
        }
    }
    // Another price after a mark is checked afresh.
    Basket basket = Filled({"4"});
    EXPECT_EQ(basket.EnterPrice(0, "30"), PriceCheck::BelowLowest);
    EXPECT_EQ(basket.EnterPrice(0, "35"), PriceCheck::BelowLowest);
    EXPECT_EQ(PriceCheckText(PriceCheck::BelowLowest, basket.Lines()[0]), "below the lowest price 40");
    EXPECT_EQ(basket.EnterPrice(0, "35"), PriceCheck::Plain);
    // An item registered with "£95" as its asking price comes in marked.
    Register("5", "PSU", "G3EEE",
             "\x9C"
             "95",
             "");
    Basket pound;
    ASSERT_EQ(pound.Add(config_, "5"), AddResult::Added);
    EXPECT_EQ(pound.Lines()[0].marked, PriceCheck::NotPlain);
    EXPECT_FALSE(std::filesystem::exists(Data("SOLD4.INF")));
}

TEST_F(Desk, PayRecordsEveryLineExactlyAsItemSoldWould) {
    Basket basket = Filled({"1", "2", "3"});
    ASSERT_EQ(PayBasket(till_, config_, basket, "50"), PayResult::Paid);
    EXPECT_TRUE(basket.Paid());
    EXPECT_EQ(ReadBytes(Data("SOLD1.INF")), Sold("1", "20"));
    EXPECT_EQ(ReadBytes(Data("SOLD2.INF")), Sold("2", "10"));
    EXPECT_EQ(ReadBytes(Data("SOLD3.INF")), Sold("3", "10.01"));
    const std::string paid = Accounts();
    // Item Sold, three times, on a directory of its own with the same items.
    {
        testutil::TempDir other;
        testutil::ScopedChdir inside(other.path());
        std::filesystem::create_directory(other / "DATA");
        WriteBytes(other / "ACCOUNTS.KES", "0\r\n0\r\n");
        TConfig config = config_;
        config.FilePath = other / "DATA";
        TillState till("stall-pc:/other#1");
        for (const auto& [n, price] : {std::pair{"1", "20"}, {"2", "10"}, {"3", "10.01"}}) {
            WriteBytes(other / ("DATA/ITEM" + std::string(n) + ".INF"), "item\r\n");
            os::ForgetDirectoryCache();
            SaleRecord sale{n, "A. Buyer", "555", "2 Lane", price};
            ASSERT_EQ(SellAtTill(till, config, sale), SaleResult::Recorded);
        }
        EXPECT_EQ(paid, ReadBytes(other / "ACCOUNTS.KES"));
    }
    EXPECT_EQ(paid, " 3.0010000000E+00\r\n0\r\n");
    // One SOLD line per item, each with the accounts before and after when it took commission.
    const auto journal = ReadJournal(config_.FilePath);
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->entries.size(), 3u);
    EXPECT_EQ(JournalLine(journal->entries[0]),
              "+ 2024-03-09 14:05:00 SOLD till=\"stall-pc:/stall#1\" item=\"1\" file=\"SOLD1.INF\" stage=\"" +
                  journal->entries[0].stage +
                  "\" price=\"20\" before=\"0\",\"0\" after=\" 2.0000000000E+00\",\"0\"");
    EXPECT_FALSE(journal->entries[1].before);  // at the break: no commission, accounts untouched
    EXPECT_EQ(journal->entries[2].after->commissions, " 3.0010000000E+00");
    // The note of the Pay is gone once it is over.
    EXPECT_FALSE(std::filesystem::exists(dir_ / BasketNoteName(till_)));
}

TEST_F(Desk, AnEmptyBasketOrTooLittleHandedOverIsNotPaid) {
    Basket empty;
    EXPECT_EQ(PayBasket(till_, config_, empty), PayResult::Empty);
    Basket basket = Filled({"1", "4"});
    EXPECT_EQ(PayBasket(till_, config_, basket, "64.99"), PayResult::Short);
    EXPECT_EQ(PayReport(PayResult::Short, basket), "Less was handed over than the total: nothing recorded");
    EXPECT_EQ(ChangeFor("70", basket.Total()), 5.0);
    EXPECT_FALSE(ChangeFor("", basket.Total()));
    EXPECT_EQ(Accounts(), "0\r\n0\r\n");
    EXPECT_FALSE(std::filesystem::exists(Data("JOURNAL.KES")));
}

TEST_F(Desk, ALineSoldElsewhereMeanwhileIsToldAndTheOthersAreRecorded) {
    Basket basket = Filled({"1", "3", "2", "4"});
    // While the basket waits, another till sells item 3 and item 4's price is kept as a number
    // too large for any amount.
    WriteBytes(Data("SOLD3.INF"), "another till's sale\r\n");
    os::ForgetDirectoryCache();
    ASSERT_EQ(basket.EnterPrice(3, "1e309"), PriceCheck::NotPlain);
    ASSERT_EQ(basket.EnterPrice(3, "1e309"), PriceCheck::Plain);
    const PayResult result = PayBasket(till_, config_, basket);
    EXPECT_EQ(result, PayResult::Part);
    EXPECT_TRUE(basket.Lines()[0].recorded);
    EXPECT_FALSE(basket.Lines()[1].recorded);
    EXPECT_TRUE(basket.Lines()[2].recorded);
    EXPECT_FALSE(basket.Lines()[3].recorded);
    EXPECT_EQ(PayReport(result, basket),
              "Recorded: items 1, 2\rNot recorded: Item 3: Item 3 is already sold\r"
              "Not recorded: Item 4: Price too large");
    EXPECT_EQ(ReadBytes(Data("SOLD3.INF")), "another till's sale\r\n");
    EXPECT_FALSE(std::filesystem::exists(Data("SOLD4.INF")));
    EXPECT_EQ(Accounts(), " 2.0000000000E+00\r\n0\r\n");
    // The operator takes the two lines out and pays again: nothing is recorded twice.
    ASSERT_TRUE(basket.Remove(3));
    ASSERT_TRUE(basket.Remove(1));
    EXPECT_FALSE(basket.Remove(0));  // a recorded line stays
    EXPECT_EQ(PayBasket(till_, config_, basket), PayResult::Paid);
    EXPECT_EQ(Accounts(), " 2.0000000000E+00\r\n0\r\n");
    EXPECT_EQ(ReadJournal(config_.FilePath)->entries.size(), 2u);
}

TEST_F(Desk, AccountsThatCannotBeReadRecordNoLineAndEachSaysWhy) {
    std::filesystem::remove(dir_ / "ACCOUNTS.KES");
    std::filesystem::create_directory(dir_ / "ACCOUNTS.KES");
    Basket basket = Filled({"1", "2"});
    const PayResult result = PayBasket(till_, config_, basket);
    EXPECT_EQ(result, PayResult::NoneRecorded);
    EXPECT_EQ(PayReport(result, basket),
              "Nothing was recorded\rNot recorded: Item 1: Cannot open ACCOUNTS.KES\r"
              "Not recorded: Item 2: Cannot open ACCOUNTS.KES");
    EXPECT_FALSE(std::filesystem::exists(Data("SOLD1.INF")));
    EXPECT_FALSE(std::filesystem::exists(Data("SOLD2.INF")));
}

#ifndef _WIN32
TEST_F(Desk, ALockHeldByAnotherTillRecordsNothingAndSaysSo) {
    Basket basket = Filled({"1", "4"});
    const auto holder = HoldItemLock();
    const PayResult result = PayBasket(till_, config_, basket);
    EXPECT_EQ(result, PayResult::ItemFilesBusy);
    EXPECT_EQ(PayReport(result, basket),
              "Nothing was recorded\r"
              "Not recorded: Item 1: The item files are in use at another till: please try again\r"
              "Not recorded: Item 4: The item files are in use at another till: please try again");
    EXPECT_EQ(Accounts(), "0\r\n0\r\n");
    EXPECT_FALSE(std::filesystem::exists(Data("SOLD1.INF")));
    EXPECT_FALSE(std::filesystem::exists(dir_ / BasketNoteName(till_)));
}
#endif

#ifndef _WIN32
// A small file system of its own for the item directory, mounted for the test.
class SmallDisk {
public:
    explicit SmallDisk(const char* size) {
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, size) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return dir_.path(); }
    std::string operator/(const std::string& name) const { return dir_ / name; }

private:
    testutil::TempDir dir_;
    bool mounted_ = false;
};

using DeskDeath = Desk;

// The item directory fills up at the third line: the write that fails ends the program, as
// every failed write does, and the next start tells which lines the basket recorded.
TEST_F(DeskDeath, AFullDiskStopsThePayAndTheNextStartTellsWhichLinesWereRecorded) {
    SmallDisk disk("size=64k");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    for (int n = 1; n <= 5; ++n)
        WriteBytes(disk / ("ITEM" + std::to_string(n) + ".INF"),
                   ItemFile(std::to_string(n), "Gear", "G3AAA", "20", ""));
    // Sixteen pages: five item files, the journal and two sold files fit beside the filler.
    WriteBytes(disk / "filler", std::string(8 * 4096, 'x'));
    os::ForgetDirectoryCache();
    config_.FilePath = disk.Path();
    NoteRecordsAtStart(till_, config_.FilePath, 5);
    Basket basket = Filled({"1", "2", "3", "4", "5"});
    EXPECT_EXIT(
        PayBasket(till_, config_, basket), [](int status) { return status != 0; }, "");
    std::vector<std::string> sold;
    for (int n = 1; n <= 5; ++n) {
        if (std::filesystem::exists(disk / ("SOLD" + std::to_string(n) + ".INF")))
            sold.push_back(std::to_string(n));
    }
    ASSERT_FALSE(sold.empty()) << "the disk filled before the first line; the test shows nothing";
    ASSERT_LT(sold.size(), 5u) << "every line fitted; the test shows nothing";
    // The start settles what stopped, then tells the basket.
    std::filesystem::remove(disk / "filler");
    TillState restarted("stall-pc:/stall#1");
    ASSERT_TRUE(RecoverStoppedOperations(restarted, config_.FilePath));
    const auto told = StoppedBasketText(restarted);
    ASSERT_TRUE(told);
    std::string recorded;
    for (const std::string& n : sold) recorded += (recorded.empty() ? "" : ", ") + n;
    EXPECT_NE(told->find((sold.size() == 1 ? "item " : "items ") + recorded + " recorded; "),
              std::string::npos)
        << *told;
    EXPECT_NE(told->find("not recorded"), std::string::npos) << *told;
    // Each recorded line with its commission, and no other.
    EXPECT_EQ(Accounts(), FormatScientific(2.0 * static_cast<double>(sold.size())) + "\r\n0\r\n");
}
#endif

TEST_F(Desk, AStoppedPayIsToldLineByLineFromTheJournal) {
    // A Pay of items 1 and 2 went through; the note still names 1, 2 and 4 as if the till had
    // stopped before 4, and names where the journal stood when it began.
    Basket basket = Filled({"1", "2"});
    ASSERT_EQ(PayBasket(till_, config_, basket), PayResult::Paid);
    WriteBytes(dir_ / BasketNoteName(till_), Lines({config_.FilePath, "0", "1", "2", "4"}));
    EXPECT_EQ(StoppedBasketText(till_),
              "A basket was being paid when the program stopped: items 1, 2 recorded; item 4 not recorded");
    EXPECT_FALSE(std::filesystem::exists(dir_ / BasketNoteName(till_)));
    EXPECT_FALSE(StoppedBasketText(till_));
    // Lines before the note's place in the journal are earlier sales, not this Pay's.
    const auto end = std::filesystem::file_size(Data("JOURNAL.KES"));
    WriteBytes(dir_ / BasketNoteName(till_), Lines({config_.FilePath, std::to_string(end), "1"}));
    EXPECT_EQ(StoppedBasketText(till_),
              "A basket was being paid when the program stopped: item 1 not recorded");
    // Another till's sale of the item is not this Pay's either.
    TillState other("stall-pc:/stall#2");
    EXPECT_EQ(BasketNoteName(other), "BASKET2.KES");
}

TEST_F(Desk, TheBuyersReceiptListsEveryItemAndTheTotal) {
    Basket basket = Filled({"1", "4"});
    ASSERT_EQ(basket.EnterPrice(1, "41"), PriceCheck::Plain);
    ASSERT_EQ(PayBasket(till_, config_, basket, "70"), PayResult::Paid);
    EXPECT_EQ(TextPrinterLines(BuyerReceiptDocument(basket, config_, "70"), true),
              (std::vector<std::string>{"Dayton", "Bring and Buy", "Organised by G4ABC", std::string(80, '-'),
                                        "", " To A. Buyer", " Item Number 1 Valve receiver",
                                        "   Price \x9C"
                                        "20",
                                        " Item Number 4 Rotator",
                                        "   Price \x9C"
                                        "41",
                                        "", " Total = \x9C  61.00", " Tendered = \x9C  70.00",
                                        " Change = \x9C   9.00", "", "", "\f"}));
}

}  // namespace
