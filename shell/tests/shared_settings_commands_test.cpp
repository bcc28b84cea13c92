// The settings commands of a till that shares its start directory with another: what the other
// till changes while a dialog is open is kept, only what the operator changed goes in, and the
// next command uses the other till's latest password and commission.
#include <string>

#include "platform/os/clock.h"
#include "settings/password.h"
#include "settings/shared_settings.h"
#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;
using app_test::CrLfLines;

constexpr const char* kPassword = "Topsail";
constexpr const char* kOtherTillsPassword = "Spinnaker";

class SharedSettingsCommands : public testing::Test {
protected:
    SharedSettingsCommands() {
        os::SetClockForTesting(os::LocalTime{2024, 3, 9, 14, 5, 0});
        TConfig& config = f.state.settings.config;
        config.Password = StorePassword(kPassword);
        config.RallyName = "Hamfest";
        config.CommissionPercent = "10";
        config.ChargeBreak = "10";
        f.WriteFile("ACCOUNTS.KES", "0\r\n0\r\n");
        EXPECT_TRUE(SaveConfig(config));
        EXPECT_TRUE(SavePrinterConfig(f.state.settings.printer));
        NoteSettingsOnDisk(f.state.settings);
        other = f.state.settings;  // the other till, started in the same directory
    }
    ~SharedSettingsCommands() override { os::SetClockForTesting(std::nullopt); }

    TConfig OnDisk() {
        os::ForgetDirectoryCache();
        TConfig config;
        EXPECT_TRUE(ReadConfigFile(config));
        return config;
    }
    void Command(std::uint16_t command) {
        tv::TEvent event = tv::TEvent::command(command);
        f.app().handleEvent(event);
    }

    AppFixture f;
    TSettings other;
};

// The other till changes the commission while this one's Configure dialog is open; the operator
// here changes only the rally name.
TEST_F(SharedSettingsCommands, ConfigureKeepsAChangeMadeAtTheOtherTillWhileItWasOpen) {
    f.screen.pushCheck([this](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText(" Configure KESBO ")) << s.dump();
        EXPECT_TRUE(SaveConfigChange(other, [](TConfig& config) { config.CommissionPercent = "15"; }));
    });
    f.screen.pushKey(tv::kbAltR);
    f.screen.pushText("Spring Hamfest");
    f.screen.pushKey(tv::kbEnter);
    f.app().Configure();
    EXPECT_TRUE(f.screen.scriptEmpty());

    const TConfig kept = OnDisk();
    EXPECT_EQ(kept.RallyName, "Spring Hamfest");
    EXPECT_EQ(kept.CommissionPercent, "15");
    EXPECT_EQ(f.state.settings.config.CommissionPercent, "15");
    EXPECT_TRUE(CheckPassword(kept, kPassword));
}

// The other till's new password is the one this till's next Edit Item asks for, and its new
// commission is the one this till's next sale books.
TEST_F(SharedSettingsCommands, TheNextCommandUsesTheOtherTillsPasswordAndCommission) {
    f.WriteFile("ITEM1.INF", CrLfLines({"Bring and Buy at Hamfest", "ITEM NUMBER1", "Owner", "", "", "",
                                        "Receiver", "20", "15", "0"}));
    const std::string stored = StorePassword(kOtherTillsPassword);
    ASSERT_TRUE(SaveConfigChange(other, [&](TConfig& config) {
        config.Password = stored;
        config.CommissionPercent = "20";
    }));
    os::ForgetDirectoryCache();

    // Edit Item with the old password is refused, with the new one the item opens.
    f.screen.pushKey(tv::kbAltI);
    f.screen.pushText("1");
    f.screen.pushKey(tv::kbAltP);
    f.screen.pushText(kPassword);
    f.screen.pushKey(tv::kbEnter);
    bool refused = false;
    f.screen.pushCheck(
        [&](tv::THeadlessScreen& s) { refused = s.findText("Incorrect Password! (EDIT DISABLED)"); });
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushKey(tv::kbEsc);  // the item, shown for a check
    Command(cmEditItem);
    EXPECT_TRUE(refused) << f.screen.dump();

    f.screen.pushKey(tv::kbAltI);
    f.screen.pushText("1");
    f.screen.pushKey(tv::kbAltP);
    f.screen.pushText(kOtherTillsPassword);
    f.screen.pushKey(tv::kbEnter);
    bool editing = false;
    f.screen.pushCheck([&](tv::THeadlessScreen& s) {
        editing = s.findText(" Item Information ") || s.findText("Owner");
        EXPECT_FALSE(s.findText("Incorrect Password")) << s.dump();
    });
    f.screen.pushKey(tv::kbEsc);
    Command(cmEditItem);
    EXPECT_TRUE(editing) << f.screen.dump();

    // A sale of 50 above the break of 10 books 20 %.
    f.screen.pushKey(tv::kbTab);
    f.screen.pushText("1");
    for (int i = 0; i < 4; ++i) f.screen.pushKey(tv::kbTab);
    f.screen.pushText("50");
    f.screen.pushKey(tv::kbEnter);
    Command(cmItemSold);
    EXPECT_TRUE(f.screen.scriptEmpty());
    EXPECT_EQ(f.ReadFile("ACCOUNTS.KES"), " 1.0000000000E+01\r\n0\r\n");
}

}  // namespace
