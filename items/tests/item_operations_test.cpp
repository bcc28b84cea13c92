#include "items/item_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounts/accounts_file.h"
#include "accounts/amounts.h"
#include "common/date_time.h"
#include "platform/os/clock.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

using testutil::Entries;
using testutil::ReadBytes;
using testutil::WriteBytes;

constexpr const char* kFreshAccounts = "0\r\n0\r\n";

// A stall in a fresh directory: ACCOUNTS.KES beside the program (the current directory), the
// item files in DATA below it, the clock at 2:05 p.m. on 9 March 2024.
class StallFiles : public testing::Test {
protected:
    // ACCOUNTS.KES is looked up in the current directory, so the process has to stand in dir_
    // before an operation runs. The initialiser reads dir_, which works because dir_ is declared
    // ahead of chdir_.
    StallFiles() : chdir_(dir_.path()) {
        std::filesystem::create_directory(Data(""));
        WriteBytes(dir_ / "ACCOUNTS.KES", kFreshAccounts);
        os::SetClockForTesting(os::LocalTime{2024, 3, 9, 14, 5, 0});
        config_.OrganiserName = "G3ABC";
        config_.RallyName = "Dayton";
        // Data("") ends in a slash, as it is the directory prefix with an empty name added; the
        // next statement takes that slash off.
        config_.FilePath = Data("");
        config_.FilePath.pop_back();  // no trailing separator, as the settings keep it
        // With these settings a price of 20 brings a commission of 2, a price of 10 or less brings
        // none, and a registration costs 0.5. Many expected totals below rest on these three
        // values.
        config_.CommissionPercent = "10";
        config_.ChargePerItem = "0.5";
        config_.ChargeBreak = "10";
    }
    // The clock override outlives the fixture object unless it is cleared, and later tests in the
    // same process would then run at the fixed time.
    ~StallFiles() override { os::SetClockForTesting(std::nullopt); }

    std::string Data(const std::string& name) const { return dir_ / ("DATA/" + name); }
    std::string Accounts() const { return ReadBytes(dir_ / "ACCOUNTS.KES"); }
    void SetAccounts(const std::string& bytes) const { WriteBytes(dir_ / "ACCOUNTS.KES", bytes); }
    // ACCOUNTS.KES can be read but not replaced: the stall runs as an ordinary user who may
    // write the item files but not the directory of the accounts file.
    void MakeAccountsUnwritable() {
        ::chmod(dir_.path().c_str(), 0755);
        // The mode is set and DATA handed over while the process still has its first rights; after
        // the switch of user neither would be allowed. A failed assertion here leaves this helper
        // but does not stop the calling test.
        ASSERT_TRUE(testutil::GiveToNobody(Data("")));
        unprivileged_.emplace();
    }
    // True for a regular file but false for a directory, which matters where a test puts a
    // directory in the place of an item file.
    bool IsFile(const std::string& path) const { return std::filesystem::is_regular_file(path); }
    // Registers and insists on success. It also takes the configured charge, so ACCOUNTS.KES no
    // longer holds its starting bytes afterwards. A failure is recorded against the test, but the
    // caller goes on.
    void Register(const std::string& number, const ItemRecord& record = {}) {
        ASSERT_EQ(RegisterItem(config_, number, record), RegisterResult::Registered);
    }

    // Members are destroyed in reverse order: the first user's rights come back, then the working
    // directory is restored, and the temporary directory goes last. Moving dir_ down would break
    // both its use by chdir_ and the clean-up.
    testutil::TempDir dir_;
    testutil::ScopedChdir chdir_;
    TConfig config_;
    std::optional<testutil::ScopedUnprivileged> unprivileged_;  // ends before dir_ is removed
};

// Gives each field a distinct value, so a field written to the wrong line or swapped with another
// shows up in the byte comparison.
ItemRecord EveryFieldTyped() {
    ItemRecord r;
    r.OwnerName = "J. Smith";
    r.OwnerAddress = "12 High Street, Little Wittering";
    r.OwnerTel = "01234 567890";
    r.OwnerCallsign = "G4XYZ";
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, \x9C20 would be read as a single escape too large for a char.
    r.Description =
        "FT-101ZD with \x9C"
        "20 of spares";
    r.AskingPrice = "150";
    r.LowestPrice = "120.5";
    r.PayKind = 2;
    return r;
}

// The price stays text, so cases can pass blanks, words or numbers too large for a double, just as
// an operator might type them.
SaleRecord Sale(const std::string& number, const std::string& price) {
    SaleRecord s;
    s.ItemNumber = number;
    s.BuyerName = "A. Buyer";
    s.BuyerTel = "0700 900";
    s.BuyerAddress = "3 Low Road";
    s.BuyingPrice = price;
    return s;
}

// ---- Registration ---------------------------------------------------------------------------

TEST_F(StallFiles, RegisteringWritesTheTenLineItemFileAndTakesTheCharge) {
    // Ten lines: heading, number with time, the seven texts in record order, and the pay kind as a
    // digit.
    Register("12", EveryFieldTyped());
    EXPECT_EQ(ReadBytes(Data("ITEM12.INF")),
              "Bring and Buy at Dayton\r\n"
              "ITEM NUMBER12 Time: 2:05:00 p.m.\r\n"
              "J. Smith\r\n"
              "12 High Street, Little Wittering\r\n"
              "01234 567890\r\n"
              "G4XYZ\r\n"
              "FT-101ZD with \x9C"
              "20 of spares\r\n"
              "150\r\n"
              "120.5\r\n"
              "2\r\n");
    EXPECT_EQ(Accounts(), " 0.0000000000E+00\r\n 5.0000000000E-01\r\n");
}

TEST_F(StallFiles, AnItemWithEveryTextEmptyIsStillRegistered) {
    Register("1");
    // Empty texts keep their lines: seven empty ones stand between the time and the pay kind,
    // which is 0 by default. Leaving them out would shift the position of the later fields.
    EXPECT_EQ(
        ReadBytes(Data("ITEM1.INF")),
        "Bring and Buy at Dayton\r\nITEM NUMBER1 Time: 2:05:00 p.m.\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n0\r\n");
}

// One registration: the charge setting as text, and the whole of ACCOUNTS.KES before and after it.
struct ChargeCase {
    const char* chargePerItem;
    const char* before;
    const char* after;
};

class ChargeTaken : public StallFiles, public testing::WithParamInterface<ChargeCase> {};

// Charge and totals are set before registering, because that single call both reads the old totals
// and writes the new ones.
TEST_P(ChargeTaken, BothTotalsAreRewrittenInTheExponentForm) {
    config_.ChargePerItem = GetParam().chargePerItem;
    SetAccounts(GetParam().before);
    Register("3");
    EXPECT_EQ(Accounts(), GetParam().after);
}

// The additions go to the second line: 3 + 0.5 gives 3.5, and 4 + 1 gives 5. An empty accounts
// file counts as two zero totals, so it ends at 0 and 0.5 instead of being refused.
INSTANTIATE_TEST_SUITE_P(
    Charges, ChargeTaken,
    testing::Values(ChargeCase{"0.5", "0\r\n0\r\n", " 0.0000000000E+00\r\n 5.0000000000E-01\r\n"},
                    // A charge that is no number adds nothing, but the lines still change form.
                    ChargeCase{"50p", "0\r\n0\r\n", " 0.0000000000E+00\r\n 0.0000000000E+00\r\n"},
                    ChargeCase{"", "0\r\n0\r\n", " 0.0000000000E+00\r\n 0.0000000000E+00\r\n"},
                    ChargeCase{"0.5", " 1.2500000000E+01\r\n 3.0000000000E+00\r\n",
                               " 1.2500000000E+01\r\n 3.5000000000E+00\r\n"},
                    // The commissions total is read as a number, whatever blanks surround it.
                    ChargeCase{"1", "  2.5  \r\n4\r\n", " 2.5000000000E+00\r\n 5.0000000000E+00\r\n"},
                    ChargeCase{"0.5", "", " 0.0000000000E+00\r\n 5.0000000000E-01\r\n"}),
    [](const auto& info) {
        // The name joins the charge with the earlier file contents, since the charge 0.5 occurs in
        // several cases and test names within a suite must be unique.
        return testutil::CaseName(
            {testutil::CaseName(info.param.chargePerItem), testutil::CaseName(info.param.before)});
    });

TEST_F(StallFiles, RegisteringANumberDeletesItsOldSoldFileAndKeepsItsReclaimFile) {
    // With both old files present the number would count as sold. Registering removes the sold
    // file, so the reclaim file left behind decides and the status becomes Reclaimed.
    WriteBytes(Data("SOLD30.INF"), "old sale\r\n");
    WriteBytes(Data("REC30.INF"), "Reclaimed at 9:00:00 a.m.\r\n");
    Register("30");
    EXPECT_FALSE(std::filesystem::exists(Data("SOLD30.INF")));
    EXPECT_EQ(ReadBytes(Data("REC30.INF")), "Reclaimed at 9:00:00 a.m.\r\n");
    EXPECT_EQ(StatusOf(config_.FilePath, "30"), ItemStatus::Reclaimed);
}

TEST_F(StallFiles, RegisteringAgainReplacesTheItemFileAndChargesAgain) {
    Register("5", EveryFieldTyped());
    Register("5");
    EXPECT_EQ(
        ReadBytes(Data("ITEM5.INF")),
        "Bring and Buy at Dayton\r\nITEM NUMBER5 Time: 2:05:00 p.m.\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n0\r\n");
    // Two registrations of the same number cost 0.5 each, giving 1.0. The second record replaces
    // the first completely, and its empty texts do not inherit the old ones.
    EXPECT_EQ(Accounts(), " 0.0000000000E+00\r\n 1.0000000000E+00\r\n");
}

TEST_F(StallFiles, ItemZeroAndNegativeNumbersAreNamedAsTheyStand) {
    Register("0");
    EXPECT_TRUE(IsFile(Data("ITEM0.INF")));
    // The heading "Bring and Buy at Dayton" has 23 characters and its line end two more, so the
    // second line begins at offset 25.
    EXPECT_EQ(ReadBytes(Data("ITEM0.INF")).substr(0, 50).find("ITEM NUMBER0 Time:"), 25u);
}

// The failures of a registration, each with what it must leave behind.
struct RegisterFailure {
    // The arrange step takes the base fixture because the derived one is not yet declared here.
    // The last field says whether the caller may hand the item number out again after this
    // failure.
    const char* name;
    std::function<void(StallFiles&)> arrange;
    RegisterResult result;
    const char* message;
    bool givesNumberBack;
};

// The public wrappers let the lambdas in the case table reach protected fixture members. The
// lambdas cast down from StallFiles, which is valid because this suite alone runs them, always on
// a RegisterFails object.
class RegisterFails : public StallFiles, public testing::WithParamInterface<RegisterFailure> {
public:
    void RemoveData() { std::filesystem::remove_all(Data("")); }
    void ItemNameTaken() { std::filesystem::create_directory(Data("ITEM12.INF")); }
    void NoAccounts() { std::filesystem::remove(dir_ / "ACCOUNTS.KES"); }
    void AccountsUnwritable() { MakeAccountsUnwritable(); }
};

TEST_P(RegisterFails, LeavesNoRecordBehindAndSaysWhy) {
    const auto& c = GetParam();
    // An earlier sale is planted before the failure is arranged, so the directory listing also
    // shows that a refused registration does not delete it.
    if (std::filesystem::exists(Data(""))) WriteBytes(Data("SOLD12.INF"), "earlier sale\r\n");
    c.arrange(*this);
    // The snapshots are taken after arranging, since arranging itself may delete the directory or
    // the accounts file. What is compared is therefore the effect of the registration alone.
    const bool hadData = std::filesystem::exists(Data(""));
    const auto dataBefore = hadData ? Entries(Data("")) : std::vector<std::string>{};
    const std::string accountsBefore = Accounts();

    const RegisterResult result = RegisterItem(config_, "12", EveryFieldTyped());

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(RegisterMessage(result, "12"), c.message);
    EXPECT_EQ(GivesNumberBack(result), c.givesNumberBack);
    // Tests for a regular file and not for mere existence: in one case a directory called
    // ITEM12.INF was put there by the test and has to remain.
    EXPECT_FALSE(IsFile(Data("ITEM12.INF")));
    if (hadData) {
        EXPECT_EQ(Entries(Data("")), dataBefore);  // no half-made or temporary file either
    }
    EXPECT_EQ(Accounts(), accountsBefore);
}

// Failures to create the item file keep the number, while failures at the accounts file give it
// back.
INSTANTIATE_TEST_SUITE_P(
    Failures, RegisterFails,
    testing::Values(RegisterFailure{"DataDirectoryMissing",
                                    [](StallFiles& f) { static_cast<RegisterFails&>(f).RemoveData(); },
                                    RegisterResult::CannotCreateItemFile,
                                    "DISK ERROR: Cannot create file ITEM12.INF", false},
                    RegisterFailure{"ItemFileNameTakenByADirectory",
                                    [](StallFiles& f) { static_cast<RegisterFails&>(f).ItemNameTaken(); },
                                    RegisterResult::CannotCreateItemFile,
                                    "DISK ERROR: Cannot create file ITEM12.INF", false},
                    RegisterFailure{"AccountsFileMissing",
                                    [](StallFiles& f) { static_cast<RegisterFails&>(f).NoAccounts(); },
                                    RegisterResult::CannotFindAccounts, "Cannot Find ACCOUNTS.KES", true},
                    RegisterFailure{
                        "AccountsFileCannotBeReplaced",
                        [](StallFiles& f) { static_cast<RegisterFails&>(f).AccountsUnwritable(); },
                        RegisterResult::CannotCreateAccounts, "Cannot create ACCOUNTS.KES", true}),
    [](const testing::TestParamInfo<RegisterFailure>& info) { return std::string(info.param.name); });

TEST_F(StallFiles, AFailedAccountsStepKeepsTheOldSoldFileOfTheNumber) {
    WriteBytes(Data("SOLD12.INF"), "earlier sale\r\n");
    std::filesystem::remove(dir_ / "ACCOUNTS.KES");
    // The old sold file may go only once the accounts step has succeeded; deleting it earlier
    // would lose the record of a sale for a registration that did not happen.
    EXPECT_EQ(RegisterItem(config_, "12", {}), RegisterResult::CannotFindAccounts);
    EXPECT_EQ(ReadBytes(Data("SOLD12.INF")), "earlier sale\r\n");
}

TEST_F(StallFiles, TheNumberGivenBackIsRegisteredByTheNextTry) {
    std::filesystem::remove(dir_ / "ACCOUNTS.KES");
    // The failed try must not leave a charge behind: after the second try the total is 0.5, not
    // 1.0.
    EXPECT_EQ(RegisterItem(config_, "12", EveryFieldTyped()), RegisterResult::CannotFindAccounts);
    SetAccounts(kFreshAccounts);
    Register("12", EveryFieldTyped());
    EXPECT_TRUE(IsFile(Data("ITEM12.INF")));
    EXPECT_EQ(Accounts(), " 0.0000000000E+00\r\n 5.0000000000E-01\r\n");
}

// A total of ACCOUNTS.KES that is not a number stops the operation before anything is written:
// the file is left as it is, for the operator to compare with the ledger.
TEST_F(StallFiles, ACommissionsLineThatIsNoNumberStopsTheRegistrationWithNothingWritten) {
    // Three ways to be no number: a word, an infinity, and a value just over the largest double,
    // which is about 1.79769313486E+308. Treating one of them as zero would wipe out the old
    // total.
    for (const char* accounts :
         {"lots\r\n0\r\n", "              INF\r\n0\r\n", " 1.7976931349E+308\r\n0\r\n"}) {
        SetAccounts(accounts);
        EXPECT_EQ(RegisterItem(config_, "12", EveryFieldTyped()), RegisterResult::CommissionsUnreadable);
        EXPECT_FALSE(std::filesystem::exists(Data("ITEM12.INF")));
        // An empty listing also rules out a temporary file left in the item directory.
        EXPECT_EQ(Entries(Data("")), std::vector<std::string>{});
        EXPECT_EQ(Accounts(), accounts);
    }
    EXPECT_EQ(
        RegisterMessage(RegisterResult::CommissionsUnreadable, "12"),
        "ACCOUNTS.KES line 1 (commissions) is not a number: nothing is written over it. Compare it with LEDGR");
    EXPECT_TRUE(GivesNumberBack(RegisterResult::CommissionsUnreadable));
}

TEST_F(StallFiles, AChargesLineThatIsNoNumberStopsTheRegistrationWithNothingWritten) {
    // The charges line is read more strictly than the commissions line: a blank after the number
    // makes it unreadable here, while the commissions total "  2.5  " is accepted in the charge
    // cases above.
    for (const char* accounts : {"0\r\n1e309\r\n", "0\r\n 5.0000000000E-01 \r\n", "0\r\ngarbage\r\n"}) {
        SetAccounts(accounts);
        EXPECT_EQ(RegisterItem(config_, "12", EveryFieldTyped()), RegisterResult::ChargesUnreadable);
        EXPECT_FALSE(std::filesystem::exists(Data("ITEM12.INF")));
        EXPECT_EQ(Accounts(), accounts);
    }
    EXPECT_EQ(
        RegisterMessage(RegisterResult::ChargesUnreadable, "12"),
        "ACCOUNTS.KES line 2 (charges) is not a number: nothing is written over it. Compare it with LEDGR");
}

TEST_F(StallFiles, ACommissionsLineThatIsNoNumberIsFoundBeforeTheSaleIsRecorded) {
    Register("7");
    SetAccounts("1,5\r\n0\r\n");
    EXPECT_EQ(CheckSale(config_, Sale("7", "20")), SaleResult::CommissionsUnreadable);
    // A price of 5 is below the break of 10 and would bring no commission, yet the check still
    // refuses it while the commissions total cannot be read.
    EXPECT_EQ(CheckSale(config_, Sale("7", "5")), SaleResult::CommissionsUnreadable);
    EXPECT_FALSE(std::filesystem::exists(Data("SOLD7.INF")));
    // Met by the sale itself (another till damaged the file after the check): the sale stays.
    EXPECT_EQ(RecordSale(config_, Sale("7", "20")), SaleResult::CommissionsUnreadable);
    EXPECT_TRUE(IsFile(Data("SOLD7.INF")));
    EXPECT_EQ(Accounts(), "1,5\r\n0\r\n");
    // An item that is not there is the sale's own refusal, whatever the accounts hold.
    EXPECT_EQ(CheckSale(config_, Sale("8", "20")), SaleResult::Recorded);
}

// A price or charge too large for any amount is refused before anything is written; the largest
// amount that reads back is taken.
struct TooLargeCase {
    // The check field is what CheckSale must answer. Recorded marks the cases that the test then
    // carries through as real sales.
    const char* name;
    const char* accounts;  // before
    const char* price;
    SaleResult check;
};

class SaleTooLarge : public StallFiles, public testing::WithParamInterface<TooLargeCase> {};

TEST_P(SaleTooLarge, IsRefusedBeforeTheSaleIsRecorded) {
    const TooLargeCase& c = GetParam();
    Register("7");
    SetAccounts(c.accounts);
    // The check comes after the totals are set, because the limit depends on the price and on the
    // commissions total it would be added to.
    EXPECT_EQ(CheckSale(config_, Sale("7", c.price)), c.check);
    if (c.check == SaleResult::PriceTooLarge) {
        EXPECT_EQ(SaleMessage(c.check, "7"), "Price too large");
        // Met by the sale itself, nothing goes into the accounts either.
        EXPECT_EQ(RecordSale(config_, Sale("7", c.price)), SaleResult::PriceTooLarge);
        EXPECT_EQ(Accounts(), c.accounts);
        return;
    }
    EXPECT_EQ(RecordSale(config_, Sale("7", c.price)), SaleResult::Recorded);
    const auto texts = ReadAccountsTexts();
    ASSERT_TRUE(texts);
    // The written total starts with a blank, which is stripped before parsing. If the remainder
    // did not parse, the next operation would refuse the file as unreadable, so the largest
    // accepted sale has to leave a readable total.
    EXPECT_TRUE(ParseNumber(texts->commissions.substr(texts->commissions.find_first_not_of(' '))))
        << texts->commissions;
}

// With 10 percent, 9e307 brings 9e306, and 1.7976931348E+308 plus that is beyond a double. 6e298
// brings 6e297, which lifts the total to 1.79769313486E+308; ten decimals round it up to a value
// that cannot be read back. A price of 20 adds 2, far too little to alter so large a total.
INSTANTIATE_TEST_SUITE_P(
    Amounts, SaleTooLarge,
    testing::Values(
        TooLargeCase{"CommissionBeyondADouble", "0\r\n0\r\n", "1e308", SaleResult::PriceTooLarge},
        TooLargeCase{"ANumberBeyondADouble", "0\r\n0\r\n", "1e309", SaleResult::PriceTooLarge},
        TooLargeCase{"TheTotalWouldNotReadBack", " 1.7976931348E+308\r\n0\r\n", "9e307",
                     SaleResult::PriceTooLarge},
        // 1.79769313486E+308 is a double, but its exponent form 1.7976931349E+308 is not.
        TooLargeCase{"TheTotalWouldRoundBeyondADouble", " 1.7976931348E+308\r\n0\r\n", "6e298",
                     SaleResult::PriceTooLarge},
        TooLargeCase{"ANegativeOneTakesNoCommission", "0\r\n0\r\n", "-1e308", SaleResult::Recorded},
        TooLargeCase{"OnTheLargestTotal", " 1.7976931348E+308\r\n0\r\n", "20", SaleResult::Recorded},
        TooLargeCase{"ALargeOne", "0\r\n0\r\n", "1e307", SaleResult::Recorded}),
    [](const testing::TestParamInfo<TooLargeCase>& info) { return std::string(info.param.name); });

TEST_F(StallFiles, AChargeTooLargeIsRefusedWithTheNumberGivenBack) {
    // 1e309 is no double by itself; in the other two pairs the charge is one, but the sum is not:
    // 1e308 + 1e308 is 2e308, and 9e307 goes over on top of the largest total.
    for (const auto& [charge, accounts] :
         std::vector<std::pair<std::string, std::string>>{{"1e309", "0\r\n0\r\n"},
                                                          {"1e308", "0\r\n 1.0000000000E+308\r\n"},
                                                          {"9e307", "0\r\n 1.7976931348E+308\r\n"}}) {
        config_.ChargePerItem = charge;
        SetAccounts(accounts);
        EXPECT_EQ(RegisterItem(config_, "12", EveryFieldTyped()), RegisterResult::ChargeTooLarge) << charge;
        TillState till("stall-pc:/stall#1");
        // The same refusal is expected through the till's entry point, so both routes keep the
        // same limit.
        EXPECT_EQ(RegisterAtTill(till, config_, 12, EveryFieldTyped()).result, RegisterResult::ChargeTooLarge)
            << charge;
        EXPECT_FALSE(std::filesystem::exists(Data("ITEM12.INF")));
        EXPECT_EQ(Accounts(), accounts);
    }
    EXPECT_TRUE(GivesNumberBack(RegisterResult::ChargeTooLarge));
    EXPECT_EQ(RegisterMessage(RegisterResult::ChargeTooLarge, "12"), "Charge too large");
    // The same 1e308 that was refused on top of an equal total is accepted on a total of zero: the
    // sum decides, not the size of the charge.
    config_.ChargePerItem = "1e308";
    SetAccounts("0\r\n0\r\n");
    Register("12");
    EXPECT_EQ(Accounts(), " 0.0000000000E+00\r\n 1.0000000000E+308\r\n");
}

// A damaged file met on the way ends the program; what it was writing is not left half made.
using StallFilesDeath = StallFiles;

TEST_F(StallFilesDeath, AnOldSoldFileThatCannotBeDeletedEndsTheRegistration) {
    // A directory with something inside stands in the place of the sold file, so deleting it as a
    // file fails, whatever rights the process has.
    std::filesystem::create_directories(Data("SOLD30.INF/inside"));
    // The statement runs in a child process, which must end with exit code 5. Its changes to the
    // disk remain visible here, so the following check really covers what the ended registration
    // left behind.
    EXPECT_EXIT(RegisterItem(config_, "30", {}), testing::ExitedWithCode(5), "");
    EXPECT_FALSE(std::filesystem::exists(Data("ITEM30.INF")));
}

TEST(ItemNumbers, NothingAbove499IsRegistered) {
    // The limit lies between 499 and 500. Only the upper side is tested by this function, so zero
    // and negative numbers pass.
    EXPECT_FALSE(ItemNumberTooHigh(499));
    EXPECT_TRUE(ItemNumberTooHigh(500));
    EXPECT_TRUE(ItemNumberTooHigh(32767));
    EXPECT_FALSE(ItemNumberTooHigh(0));
    EXPECT_FALSE(ItemNumberTooHigh(-5));
    EXPECT_EQ(TooHighMessage(), "\r\x03This item is invalid!\r\x03Item number too high!");
}

// ---- The item ticket ------------------------------------------------------------------------

TEST_F(StallFiles, TheTicketHas24LinesInTwoHalves) {
    TPrinterConfig printer;
    printer.FormFeed = 1;
    // The upper half carries the owner and the lower half the equipment, with heading, date,
    // organiser and number repeated on both sides of the rule of 80 dashes. The asking price is
    // printed; the lowest price and the pay kind appear nowhere on the ticket.
    const auto lines = ItemTicketLines("12", EveryFieldTyped(), config_, printer);
    const std::string date = "Date:Saturday March 9, 2024 Time: 2:05:00 p.m.";
    const std::vector<std::string> expected = {"Bring and Buy at Dayton",
                                               date,
                                               "Organised by G3ABC",
                                               "Item Number :12",
                                               "",
                                               "Owner Data",
                                               "Name:J. Smith",
                                               "Address:12 High Street, Little Wittering",
                                               "Tel. No. 01234 567890",
                                               "Callsign:G4XYZ",
                                               "",
                                               std::string(80, '-'),
                                               "",
                                               "Bring and Buy at Dayton",
                                               date,
                                               "Organised by G3ABC",
                                               "Item Number :12",
                                               "",
                                               "Equipment Data",
                                               "Description:",
                                               "FT-101ZD with \x9C"
                                               "20 of spares",
                                               "Price: \x9C"
                                               "150",
                                               "",
                                               ""};
    EXPECT_EQ(lines, expected);
}

TEST_F(StallFiles, AFormFeedSettingOfZeroAddsA25thLine) {
    TPrinterConfig printer;
    printer.FormFeed = 0;
    const auto lines = ItemTicketLines("12", {}, config_, printer);
    ASSERT_EQ(lines.size(), 25u);
    // The extra line comes last, at index 24, and holds a single form feed character, so the 24
    // lines before it keep their positions.
    EXPECT_EQ(lines[24], "\x0C");
    printer.FormFeed = 2;  // only 0 means Yes
    EXPECT_EQ(ItemTicketLines("12", {}, config_, printer).size(), 24u);
}

TEST_F(StallFiles, AnEmptyItemPrintsTheBareLabels) {
    TPrinterConfig printer;
    printer.FormFeed = 1;
    const auto lines = ItemTicketLines("7", {}, config_, printer);
    EXPECT_EQ(lines[6], "Name:");
    EXPECT_EQ(lines[7], "Address:");
    EXPECT_EQ(lines[8], "Tel. No. ");
    EXPECT_EQ(lines[9], "Callsign:");
    // The description has a line of its own under its label, so an empty one leaves an empty line
    // at index 20 and the price stays at index 21.
    EXPECT_EQ(lines[20], "");
    EXPECT_EQ(lines[21], "Price: \x9C");
}

TEST_F(StallFiles, EachDateLineIsMadeWhenItIsPrinted) {
    TPrinterConfig printer;
    printer.FormFeed = 1;
    int made = 0;
    // The counter makes each call visible: D1 and D2 show that the function was called once per
    // half, in printing order. A date made once and reused would print D1 twice.
    const auto lines =
        ItemTicketLines("7", {}, config_, printer, [&] { return "D" + std::to_string(++made); });
    EXPECT_EQ(made, 2);
    EXPECT_EQ(lines[1], "D1");
    EXPECT_EQ(lines[14], "D2");
}

TEST_F(StallFiles, JoinedTicketLinesStopAt255Characters) {
    TPrinterConfig printer;
    printer.FormFeed = 1;
    config_.RallyName = std::string(255, 'R');
    ItemRecord r;
    r.OwnerAddress = std::string(255, 'A');
    const auto lines = ItemTicketLines("7", r, config_, printer);
    // The limit covers the joined line, label included: "Bring and Buy at " takes 17 characters
    // and leaves 238 for the name, and "Address:" takes 8 and leaves 247. The excess is cut from
    // the end.
    EXPECT_EQ(lines[0], "Bring and Buy at " + std::string(255 - 17, 'R'));
    EXPECT_EQ(lines[7], "Address:" + std::string(255 - 8, 'A'));
}

// ---- Sale -----------------------------------------------------------------------------------

TEST_F(StallFiles, ASaleWritesTheSixLineSoldFile) {
    Register("7");
    // Puts the totals back after the registration charge, as do the sale tests below that compare
    // the accounts.
    SetAccounts(kFreshAccounts);
    // The price keeps its trailing blank in the sold file: the text is stored as typed, even
    // though such a price does not count as a number for the commission. The telephone comes
    // before the address here, the reverse of the item file.
    EXPECT_EQ(RecordSale(config_, Sale("7", "20 ")), SaleResult::Recorded);
    EXPECT_EQ(ReadBytes(Data("SOLD7.INF")),
              "Bring and Buy at Dayton\r\nITEM NUMBER7\r\nA. Buyer\r\n0700 900\r\n3 Low Road\r\n20 \r\n");
    EXPECT_EQ(StatusOf(config_.FilePath, "7"), ItemStatus::Sold);
}

struct CommissionCase {
    const char* price;
    const char* percent;
    const char* before;
    const char* after;  // nullptr: ACCOUNTS.KES is left byte for byte as it was
};

class Commission : public StallFiles, public testing::WithParamInterface<CommissionCase> {};

TEST_P(Commission, IsTakenOnlyAboveTheChargeBreak) {
    const auto& c = GetParam();
    Register("4");
    // Percentage and totals are set after registering, so the file compared at the end shows the
    // sale alone.
    config_.CommissionPercent = c.percent;
    SetAccounts(c.before);
    EXPECT_EQ(RecordSale(config_, Sale("4", c.price)), SaleResult::Recorded);
    EXPECT_EQ(Accounts(), c.after ? c.after : c.before);
}

// The commission is taken on the whole price, not on the part above the break: 20 at 10 percent
// gives 2. Exactly 10 gives nothing, while 10.01 gives 1.001 at 10 percent and 0.75075 at 7.5.
// Unlike a registration, a sale leaves the charges line as the text it was.
INSTANTIATE_TEST_SUITE_P(
    Prices, Commission,
    testing::Values(CommissionCase{"20", "10", "0\r\n0\r\n", " 2.0000000000E+00\r\n0\r\n"},
                    CommissionCase{"10", "10", " 1.0000000000E+00\r\n 5.0000000000E-01\r\n", nullptr},
                    CommissionCase{"10.01", "10", "0\r\n0\r\n", " 1.0010000000E+00\r\n0\r\n"},
                    CommissionCase{"10.01", "7.5", "0\r\n0\r\n", " 7.5075000000E-01\r\n0\r\n"},
                    // The charges line goes through exactly as it was read.
                    CommissionCase{"20", "10", " 3.0000000000E+00\r\n 5.0000000000E-01\r\n",
                                   " 5.0000000000E+00\r\n 5.0000000000E-01\r\n"},
                    // A price that is no number counts as nothing, so it takes nothing.
                    CommissionCase{"20 ", "10", "0\r\n0\r\n", nullptr},
                    CommissionCase{"twenty", "10", "0\r\n0\r\n", nullptr},
                    CommissionCase{"\x9C"
                                   "20",
                                   "10", "0\r\n0\r\n", nullptr},
                    CommissionCase{"9.99", "10", "0\r\n0\r\n", nullptr}),
    [](const auto& info) {
        return testutil::CaseName({testutil::CaseName(info.param.price),
                                   testutil::CaseName(info.param.percent),
                                   testutil::CaseName(info.param.before)});
    });

TEST_F(StallFiles, SellingTwiceAddsTheCommissionTwiceAndKeepsTheSecondBuyer) {
    Register("5");
    SetAccounts(kFreshAccounts);
    EXPECT_EQ(RecordSale(config_, Sale("5", "20")), SaleResult::Recorded);
    SaleRecord second = Sale("5", "30");
    second.BuyerName = "B. Second";
    EXPECT_EQ(RecordSale(config_, second), SaleResult::Recorded);
    // 20 brings 2 and 30 brings 3. The first commission is not taken back when the second sale
    // replaces the sold file.
    EXPECT_EQ(Accounts(), " 5.0000000000E+00\r\n0\r\n");
    EXPECT_EQ(ReadBytes(Data("SOLD5.INF")),
              "Bring and Buy at Dayton\r\nITEM NUMBER5\r\nB. Second\r\n0700 900\r\n3 Low Road\r\n30\r\n");
}

TEST_F(StallFiles, AReclaimedItemCanStillBeSold) {
    Register("6");
    ASSERT_EQ(RecordReclaim(config_, "6"), ReclaimResult::Reclaimed);
    EXPECT_EQ(RecordSale(config_, Sale("6", "5")), SaleResult::Recorded);
    // The reclaim file is still there, but the sold file outranks it.
    EXPECT_EQ(StatusOf(config_.FilePath, "6"), ItemStatus::Sold);
}

TEST_F(StallFiles, ANumberWithoutItemFileWritesNothing) {
    Register("12");
    WriteBytes(Data("REC40.INF"), "Reclaimed at 9:00:00 a.m.\r\n");
    SetAccounts(kFreshAccounts);
    // The typed text must name an existing item file exactly: ITEM12.INF is there, yet "012" and
    // "12" with a blank find nothing. 40 has a reclaim file but no item file. Texts with
    // separators or a drive prefix must not reach a file elsewhere.
    for (const char* number : {"13", "012", " 12", "12 ", "", "40", "..\\12", "a/b", "C:12", "1\t"}) {
        const auto entries = Entries(Data(""));
        EXPECT_EQ(RecordSale(config_, Sale(number, "20")), SaleResult::NoItem) << '"' << number << '"';
        EXPECT_EQ(Entries(Data("")), entries) << '"' << number << '"';
    }
    EXPECT_EQ(Accounts(), kFreshAccounts);
    EXPECT_EQ(SaleMessage(SaleResult::NoItem, "13"), "Item doesn't exist!");
}

TEST_F(StallFiles, ASoldFileThatCannotBeCreatedStopsTheSale) {
    Register("7");
    SetAccounts(kFreshAccounts);
    std::filesystem::create_directory(Data("SOLD7.INF"));
    const SaleResult result = RecordSale(config_, Sale("7", "20"));
    EXPECT_EQ(result, SaleResult::CannotCreateSoldFile);
    EXPECT_EQ(SaleMessage(result, "7"), "DISK ERROR: Cannot create file SOLD7.INF");
    // A price of 20 would have brought 2, so unchanged totals show that the sold file has to be
    // written before the accounts are touched.
    EXPECT_EQ(Accounts(), kFreshAccounts);
}

TEST_F(StallFiles, AMissingAccountsFileKeepsTheSaleRecorded) {
    Register("7");
    std::filesystem::remove(dir_ / "ACCOUNTS.KES");
    const SaleResult result = RecordSale(config_, Sale("7", "20"));
    EXPECT_EQ(result, SaleResult::CannotOpenAccounts);
    EXPECT_EQ(SaleMessage(result, "7"), "Cannot open ACCOUNTS.KES");
    // The sale is on disk before ACCOUNTS.KES is opened and is not undone when that fails. A
    // caller that gets this result must not take it to mean that nothing was sold.
    EXPECT_TRUE(IsFile(Data("SOLD7.INF")));
    EXPECT_EQ(StatusOf(config_.FilePath, "7"), ItemStatus::Sold);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "ACCOUNTS.KES"));
}

TEST_F(StallFiles, AnAccountsFileThatCannotBeReplacedKeepsTheSaleRecorded) {
    Register("7");
    // Comes after registering, which itself has to replace ACCOUNTS.KES to add its charge.
    MakeAccountsUnwritable();
    const SaleResult result = RecordSale(config_, Sale("7", "20"));
    EXPECT_EQ(result, SaleResult::CannotCreateAccounts);
    EXPECT_EQ(SaleMessage(result, "7"), "Cannot create ACCOUNTS.KES");
    EXPECT_TRUE(IsFile(Data("SOLD7.INF")));
    // No commission is due at the break, so nothing has to be replaced.
    EXPECT_EQ(RecordSale(config_, Sale("7", "10")), SaleResult::Recorded);
}

// ---- Reclaim --------------------------------------------------------------------------------

TEST_F(StallFiles, AReclaimWritesOneLineWithTheTime) {
    Register("7");
    EXPECT_EQ(RecordReclaim(config_, "7"), ReclaimResult::Reclaimed);
    // The afternoon time brings a blank of its own, giving two before 2:05, while the morning time
    // below has one before 9:30.
    EXPECT_EQ(ReadBytes(Data("REC7.INF")), "Reclaimed at  2:05:00 p.m.\r\n");
    EXPECT_TRUE(IsFile(Data("ITEM7.INF")));
    EXPECT_EQ(StatusOf(config_.FilePath, "7"), ItemStatus::Reclaimed);

    os::SetClockForTesting(os::LocalTime{2024, 3, 9, 9, 30, 0});
    // A second reclaim replaces the file, so the latest time is the one kept.
    EXPECT_EQ(RecordReclaim(config_, "7"), ReclaimResult::Reclaimed);
    EXPECT_EQ(ReadBytes(Data("REC7.INF")), "Reclaimed at 9:30:00 a.m.\r\n");
}

TEST_F(StallFiles, AnyTypedNumberCanBeReclaimed) {
    // Unlike a sale, a reclaim does not ask for an item file. Even an empty number is accepted and
    // gives the name REC.INF.
    EXPECT_EQ(RecordReclaim(config_, "60"), ReclaimResult::Reclaimed);
    EXPECT_TRUE(IsFile(Data("REC60.INF")));
    EXPECT_EQ(RecordReclaim(config_, ""), ReclaimResult::Reclaimed);
    EXPECT_TRUE(IsFile(Data("REC.INF")));
}

TEST_F(StallFiles, ReclaimingASoldItemLeavesItSold) {
    Register("8");
    ASSERT_EQ(RecordSale(config_, Sale("8", "5")), SaleResult::Recorded);
    EXPECT_EQ(RecordReclaim(config_, "8"), ReclaimResult::Reclaimed);
    // The order does not matter: sold outranks reclaimed here too, although the reclaim came
    // later.
    EXPECT_EQ(StatusOf(config_.FilePath, "8"), ItemStatus::Sold);
}

TEST_F(StallFiles, AReclaimFileThatCannotBeCreatedIsReported) {
    std::filesystem::create_directory(Data("REC7.INF"));
    EXPECT_EQ(RecordReclaim(config_, "7"), ReclaimResult::CannotCreate);
    EXPECT_EQ(ReclaimMessage(ReclaimResult::CannotCreate), "Cannot create reclaimed file!");
    EXPECT_EQ(ReclaimMessage(ReclaimResult::Reclaimed), "");
    // A number that would lead out of the directory names no file at all.
    const auto entries = Entries(dir_.path());
    EXPECT_EQ(RecordReclaim(config_, "..\\X"), ReclaimResult::CannotCreate);
    EXPECT_EQ(RecordReclaim(config_, "../X"), ReclaimResult::CannotCreate);
    EXPECT_EQ(Entries(dir_.path()), entries);
    // A missing item directory is reported like a blocked file name and is not created on the way.
    std::filesystem::remove_all(Data(""));
    EXPECT_EQ(RecordReclaim(config_, "7"), ReclaimResult::CannotCreate);
}

}  // namespace
