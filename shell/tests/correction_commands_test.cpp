// Void Sale and Undo Reclaim as the application runs them: the request under the password, the
// confirmation with the item, the message, and the files and accounts after.
#include <string>

#include "items/item_operations.h"
#include "settings/password.h"
#include "shell/command_table.h"
#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;
using app_test::CrLfLines;
using tv::THeadlessScreen;

// Drives the correction commands through the whole application on a headless screen, starting from
// one item that is registered and already sold. A test first queues the keys and screen checks,
// then sends the command; the dialogs take the queue in order while that call runs, and the files,
// tones and accounts are examined once it returns. Whatever is queued must match the boxes that
// open, one for one.
class CorrectionCommands : public testing::Test {
protected:
    CorrectionCommands() {
        TConfig& config = f.state.settings.config;
        config.Password = StorePassword("Top Sail");
        config.FilePath = f.dir.path();
        config.CommissionPercent = "10";
        config.ChargeBreak = "10";
        config.ChargePerItem = "0.5";
        // The accounts start at zero before the item is registered and sold, so the charge of 0.5
        // and the commission of 3.00, 10 percent of 30, are all they hold when a test begins.
        f.WriteFile("ACCOUNTS.KES", CrLfLines({"0", "0"}));
        ItemRecord record;
        record.Description = "FT-101";
        // EXPECT is used because ASSERT returns from its function, which a constructor does not
        // allow.
        EXPECT_EQ(RegisterAtTill(f.state.till, config, 1, record).result, RegisterResult::Registered);
        EXPECT_EQ(SellAtTill(f.state.till, config, SaleRecord{"1", "A. Buyer", "", "", "30"}),
                  SaleResult::Recorded);
    }
    // The request opens on its button: Tab to the number, Tab to the password, Enter.
    void Request(const std::string& number, const std::string& password) {
        f.screen.pushKey(tv::kbTab);
        f.screen.pushText(number);
        f.screen.pushKey(tv::kbTab);
        f.screen.pushText(password);
        f.screen.pushKey(tv::kbEnter);
    }
    void Run(std::uint16_t command) {
        tv::TEvent event = tv::TEvent::command(command);
        f.app().handleEvent(event);
        // A cleared event shows that the command found its handler, and an empty script that every
        // queued key and check was used; a box that failed to open would leave some behind.
        EXPECT_EQ(event.what, tv::evNothing);
        EXPECT_TRUE(f.screen.scriptEmpty());
    }
    AppFixture f;
};

TEST_F(CorrectionCommands, AWrongPasswordIsRefusedWithOneToneAndNothingChanges) {
    const auto sold = f.ReadFile("SOLD1.INF");
    const auto accounts = f.ReadFile("ACCOUNTS.KES");
    // Differs from the stored password only in its capitals, so this also holds the check to exact
    // case.
    Request("1", "top sail");
    f.screen.pushCheck(
        [&](THeadlessScreen& s) { EXPECT_TRUE(s.findText("Incorrect Password!")) << s.dump(); });
    f.screen.pushKey(tv::kbEnter);
    Run(cmVoidSale);
    EXPECT_EQ(f.tones, 1);
    EXPECT_EQ(f.ReadFile("SOLD1.INF"), sold);
    EXPECT_EQ(f.ReadFile("ACCOUNTS.KES"), accounts);
}

TEST_F(CorrectionCommands, TheConfirmationShowsTheSaleAndYVoidsIt) {
    Request("1", "Top Sail");
    f.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("Item Number: 1")) << s.dump();
        EXPECT_TRUE(s.findText("Description: FT-101")) << s.dump();
        EXPECT_TRUE(s.findText("Buyer: A. Buyer")) << s.dump();
        // The literal is split because a hex escape takes in every hex digit after it: unsplit,
        // the 3 and 0 of the price would become part of \x9C.
        EXPECT_TRUE(
            s.findText("Price: \x9C"
                       "30"))
            << s.dump();
        EXPECT_TRUE(
            s.findText("Commission: \x9C"
                       "3.00 to come off ACCOUNTS.KES"))
            << s.dump();
    });
    f.screen.pushText("y");
    f.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("Item 1 is on sale again")) << s.dump();
        EXPECT_TRUE(s.findText("The sale is kept as VOID1.1")) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    Run(cmVoidSale);
    EXPECT_EQ(f.tones, 0);
    EXPECT_FALSE(f.ReadFile("SOLD1.INF"));
    EXPECT_TRUE(f.ReadFile("VOID1.1"));
    // Voiding takes back the commission alone: the first total falls from 3 to 0, while the 0.5
    // charged for registering stays in the second.
    EXPECT_EQ(f.ReadFile("ACCOUNTS.KES"), CrLfLines({" 0.0000000000E+00", " 5.0000000000E-01"}));
}

TEST_F(CorrectionCommands, NoOrEscKeepsTheSale) {
    // Enter on the untouched confirmation must not void, so Yes cannot be its default. The second
    // round works on the same files and needs the sale the first one kept.
    for (const tv::TKey key : {tv::kbEnter, tv::kbEsc}) {
        Request("1", "Top Sail");
        f.screen.pushKey(key);
        Run(cmVoidSale);
        EXPECT_TRUE(f.ReadFile("SOLD1.INF"));
        EXPECT_FALSE(f.ReadFile("VOID1.1"));
    }
}

TEST_F(CorrectionCommands, AnItemNotReclaimedIsRefusedWithItsReason) {
    Request("1", "Top Sail");
    // The refusal comes in place of the confirmation: one Enter closes it, and no answer is
    // queued.
    f.screen.pushCheck(
        [&](THeadlessScreen& s) { EXPECT_TRUE(s.findText("Item 1 has not been reclaimed!")) << s.dump(); });
    f.screen.pushKey(tv::kbEnter);
    Run(cmUndoReclaim);
    EXPECT_EQ(f.tones, 1);
}

TEST_F(CorrectionCommands, UndoReclaimPutsTheItemBackOnSale) {
    // ASSERT stops the test here if the reclaim fails, as there would be nothing to undo.
    ASSERT_EQ(ReclaimAtTill(f.state.till, f.state.settings.config, "1"), ReclaimResult::Reclaimed);
    Request("1", "Top Sail");
    f.screen.pushCheck([&](THeadlessScreen& s) { EXPECT_TRUE(s.findText("Undo this reclaim")) << s.dump(); });
    f.screen.pushText("y");
    f.screen.pushCheck(
        [&](THeadlessScreen& s) { EXPECT_TRUE(s.findText("The reclaim is kept as UNREC1.1")) << s.dump(); });
    f.screen.pushKey(tv::kbEnter);
    Run(cmUndoReclaim);
    // The reclaim record leaves its old name but is not lost: it is kept under a numbered one, as
    // a voided sale is.
    EXPECT_FALSE(f.ReadFile("REC1.INF"));
    EXPECT_TRUE(f.ReadFile("UNREC1.1"));
}

}  // namespace
