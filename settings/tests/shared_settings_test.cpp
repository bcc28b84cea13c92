// Two tills started in one directory share KESBO.CFG and PRINTER.CFG: what one changes the other
// takes up, and neither puts an older value back over a newer one, at a change or at its end.
// Each till is a TSettings of its own, as each program holds one, on the same files.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/dos_path.h"
#include "settings/config.h"
#include "settings/password.h"
#include "settings/settings.h"
#include "settings/shared_settings.h"
#include "tests/support/temp_dir.h"

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

constexpr const char* kOldPassword = "TOPSAIL";
constexpr const char* kNewPassword = "Spinnaker";

class SharedSettings : public testing::Test {
protected:
    SharedSettings() {
        os::SetStartDirectory(dir_.path());
        os::ForgetDirectoryCache();
        WriteConfig(StorePassword(kOldPassword), "10");
        WriteBytes(dir_ / "PRINTER.CFG", "0\r\n0\r\n");
    }
    ~SharedSettings() override { os::ForgetDirectoryCache(); }

    // A till's start: both files read, and noted as seen.
    static TSettings Start() {
        TSettings till;
        EXPECT_TRUE(ReadConfigFile(till.config));
        EXPECT_TRUE(ReadPrinterFile(till.printer));
        NoteSettingsOnDisk(till);
        return till;
    }
    // KESBO.CFG written by hand, as a new file (so its identity is new).
    void WriteConfig(const std::string& password, const std::string& commission,
                     const std::string& organiser = "Jo Organiser", const std::string& usePrinter = "1") {
        WriteBytes(dir_ / "KESBO.NEW", "" + organiser + "\r\nHamfest\r\nC:\r\n" + password + "\r\n" +
                                           usePrinter + "\r\n" + commission + "\r\n0.5\r\n10\r\n");
        std::filesystem::rename(dir_ / "KESBO.NEW", dir_ / "KESBO.CFG");
        os::ForgetDirectoryCache();
    }
    static TConfig OnDisk() {
        TConfig config;
        EXPECT_TRUE(ReadConfigFile(config));
        return config;
    }

    testutil::TempDir dir_;
    testutil::ScopedChdir inside_{dir_.path()};
};

enum class ExitOrder { ChangerFirst, OtherFirst };

class BothExits : public SharedSettings, public testing::WithParamInterface<ExitOrder> {};

// A changes the password and the commission; B, started before, uses both at its next step,
// and after both have ended, in either order, the file holds A's changes.
TEST_P(BothExits, KeepWhatOneTillChanged) {
    TSettings a = Start();
    TSettings b = Start();
    const std::string stored = StorePassword(kNewPassword);
    ASSERT_TRUE(SaveConfigChange(a, [&](TConfig& config) {
        config.Password = stored;
        config.CommissionPercent = "15";
    }));

    EXPECT_TRUE(RefreshSettings(b));
    EXPECT_TRUE(CheckPassword(b.config, kNewPassword));
    EXPECT_FALSE(CheckPassword(b.config, kOldPassword));
    EXPECT_EQ(b.config.CommissionPercent, "15");
    EXPECT_FALSE(RefreshSettings(b)) << "nothing changed since";

    if (GetParam() == ExitOrder::ChangerFirst) {
        ASSERT_TRUE(SaveConfigChange(a));
        ASSERT_TRUE(SaveConfigChange(b));
    } else {
        ASSERT_TRUE(SaveConfigChange(b));
        ASSERT_TRUE(SaveConfigChange(a));
    }
    const TConfig kept = OnDisk();
    EXPECT_TRUE(CheckPassword(kept, kNewPassword));
    EXPECT_FALSE(CheckPassword(kept, kOldPassword));
    EXPECT_EQ(kept.CommissionPercent, "15");
}

INSTANTIATE_TEST_SUITE_P(Orders, BothExits, testing::Values(ExitOrder::ChangerFirst, ExitOrder::OtherFirst),
                         [](const testing::TestParamInfo<ExitOrder>& info) {
                             return info.param == ExitOrder::ChangerFirst ? std::string("ChangerFirst")
                                                                          : std::string("OtherFirst");
                         });

// B never looked again before its end: its exit still keeps A's change.
TEST_F(SharedSettings, AnExitWithoutALookInBetweenKeepsTheOtherTillsChange) {
    TSettings a = Start();
    TSettings b = Start();
    ASSERT_TRUE(SaveConfigChange(a, [](TConfig& config) { config.CommissionPercent = "12"; }));
    ASSERT_TRUE(SaveConfigChange(b));
    EXPECT_EQ(OnDisk().CommissionPercent, "12");
    EXPECT_EQ(b.config.CommissionPercent, "12");
}

// Both change one field: the later change is the one in force everywhere; fields each left
// alone keep the other's change.
TEST_F(SharedSettings, TheLaterChangeOfAFieldWinsAndOtherFieldsAreKept) {
    TSettings a = Start();
    TSettings b = Start();
    ASSERT_TRUE(SaveConfigChange(a, [](TConfig& config) {
        config.CommissionPercent = "12";
        config.RallyName = "Spring Hamfest";
    }));
    ASSERT_TRUE(SaveConfigChange(b, [](TConfig& config) { config.CommissionPercent = "15"; }));
    EXPECT_TRUE(RefreshSettings(a));
    for (const TConfig& config : {a.config, b.config, OnDisk()}) {
        EXPECT_EQ(config.CommissionPercent, "15");
        EXPECT_EQ(config.RallyName, "Spring Hamfest");
    }
}

// What differs only in memory (here the organiser's name of a first start, "Unknown" against
// the file's "Unknown Name") is this till's, written at its end, unless another till changed
// that field in the meantime.
TEST_F(SharedSettings, AFieldDifferentOnlyInMemoryIsWrittenUnlessChangedElsewhere) {
    WriteConfig(StorePassword(kOldPassword), "10", "Unknown Name");
    {
        TSettings a = Start();
        a.config.OrganiserName = "Unknown";
        ASSERT_TRUE(SaveConfigChange(a));
        EXPECT_EQ(OnDisk().OrganiserName, "Unknown");
    }
    WriteConfig(StorePassword(kOldPassword), "10", "Unknown Name");
    TSettings a = Start();
    a.config.OrganiserName = "Unknown";
    TSettings b = Start();
    ASSERT_TRUE(SaveConfigChange(b, [](TConfig& config) { config.OrganiserName = "G3ABC"; }));
    ASSERT_TRUE(SaveConfigChange(a));
    EXPECT_EQ(OnDisk().OrganiserName, "G3ABC");
    EXPECT_EQ(a.config.OrganiserName, "G3ABC");
}

// A file that does not read cleanly (line 5 no number, as a hand edit may leave it) is passed
// over without ending the program; the next clean version is taken up.
TEST_F(SharedSettings, ADamagedFileIsPassedOverAndTheNextCleanOneTakenUp) {
    TSettings a = Start();
    WriteConfig(StorePassword(kOldPassword), "20", "Jo Organiser", "x1");
    EXPECT_FALSE(RefreshSettings(a));
    EXPECT_EQ(a.config.CommissionPercent, "10");
    WriteConfig(StorePassword(kOldPassword), "20");
    EXPECT_TRUE(RefreshSettings(a));
    EXPECT_EQ(a.config.CommissionPercent, "20");
}

// A password put in the clear by hand is taken up as every start takes one: in its stored form.
TEST_F(SharedSettings, APasswordInTheClearIsTakenUpInItsStoredForm) {
    TSettings a = Start();
    WriteConfig(kNewPassword, "10");
    EXPECT_TRUE(RefreshSettings(a));
    EXPECT_TRUE(IsStoredForm(a.config.Password));
    EXPECT_TRUE(CheckPassword(a.config, kNewPassword));
}

TEST_F(SharedSettings, PrinterSettingsAreSharedTheSameWay) {
    TSettings a = Start();
    TSettings b = Start();
    ASSERT_TRUE(SavePrinterChange(a, [](TPrinterConfig& printer) { printer.Margin = "8"; }));
    EXPECT_TRUE(RefreshSettings(b));
    EXPECT_EQ(b.printer.Margin, "8");
    ASSERT_TRUE(SavePrinterChange(b, [](TPrinterConfig& printer) { printer.FormFeed = 1; }));
    ASSERT_TRUE(SavePrinterChange(a));
    EXPECT_EQ(ReadBytes(dir_ / "PRINTER.CFG"), "1\r\n8\r\n");
}

TEST(ChangedFields, OnlyWhatDiffersFromWhatWasShownIsTaken) {
    TConfig shown;
    shown.RallyName = "Hamfest";
    shown.CommissionPercent = "10";
    TConfig typed = shown;
    typed.RallyName = "Spring Hamfest";
    TConfig now = shown;
    now.CommissionPercent = "15";  // another till's change meanwhile
    TakeChangedFields(now, shown, typed);
    EXPECT_EQ(now.RallyName, "Spring Hamfest");
    EXPECT_EQ(now.CommissionPercent, "15");
}

}  // namespace
