// The corrections under the password: Void Sale and Undo Reclaim. Each asks for the item number
// and the password as Edit Item does, shows what it is about to take back and asks, and then
// runs the whole operation of items/corrections.h.
#include <memory>
#include <string>
#include <vector>

#include "accounts/amounts.h"
#include "accounts/dialogs/accounts_dialogs.h"
#include "items/corrections.h"
#include "items/dialogs/correction_dialogs.h"
#include "platform/tv/password_line.h"
#include "settings/password.h"
#include "shell/commands.h"

namespace commands {
namespace {

// 0x9C is the pound sign in the PC's code page 437. A hex escape takes in every hex digit that
// follows it, so the literal ends there and the amount is joined on.
std::string Money(double amount) { return "\x9C" + FormatFixed(amount, 0, 2); }

// The number typed, once the password is right; nullopt when the operator gave up or the
// password was wrong (refused here).
std::optional<std::string> AskNumberUnderPassword(TCommandHost& host, TRallyState& state,
                                                  const std::string& title) {
    auto request = std::make_unique<TCorrectionRequestDialog>(title);
    // Only cmCancel counts as giving up; it leaves without a message and the password is not
    // checked.
    if (host.RunDialog(*request) == tv::cmCancel) return std::nullopt;
    const std::string number = request->itemNumber();
    const bool passwordRight = CheckAndRenewPassword(state.settings.config, request->passwordLine->typed());
    // The number and the verdict on the password are copied out by now, because this destroys the
    // dialog; nothing below may use request.
    request.reset();
    if (!passwordRight) {
        host.ShowMessage(kIncorrectPassword);
        host.RefuseWithTones(1);  // once the box has gone
        return std::nullopt;
    }
    return number;
}

// The tone comes before the message here, the reverse of the wrong password above.
void Refuse(TCommandHost& host, CorrectionResult result, const std::string& number) {
    host.RefuseWithTones(1);
    host.ShowMessage(CorrectionMessage(result, number));
}

std::vector<std::string> SaleLines(const SaleToVoid& found) {
    // The commission is a number and goes through Money; BuyingPrice is already text, so only the
    // pound sign is put before it.
    std::string commission = "Commission: " + Money(found.commission) + " to come off ACCOUNTS.KES";
    if (found.byTodaysRule) commission += " (today's rate)";
    return {"Item Number: " + found.sale.ItemNumber, "Description: " + found.description,
            "Buyer: " + found.sale.BuyerName, "Price: \x9C" + found.sale.BuyingPrice, commission};
}

std::vector<std::string> ReclaimLines(const ReclaimToUndo& found) {
    return {"Item Number: " + found.number, "Description: " + found.description, "Owner: " + found.ownerName,
            found.reclaimLine};
}

}  // namespace

void VoidSale(TCommandHost& host, TRallyState& state) {
    const auto number = AskNumberUnderPassword(host, state, " Void Sale ");
    if (!number) return;
    const TConfig& config = state.settings.config;
    SaleToVoid found;
    // The search fills found, which is used only after Done. This result lives just inside the if,
    // so the operation's own result can have the same name further down.
    if (const CorrectionResult result = FindSaleToVoid(state.till, config, *number, found);
        result != CorrectionResult::Done) {
        Refuse(host, result, *number);
        return;
    }
    auto confirm = std::make_unique<TCorrectionConfirmDialog>(
        " Void Sale ", SaleLines(found), "Void this sale and put the item back on sale?");
    // Any answer but Yes, Esc included, ends the command with nothing voided.
    const bool go = host.RunDialog(*confirm) == tv::cmYes;
    confirm.reset();
    if (!go) return;
    std::string kept;
    // The operation gets the same record the operator has just confirmed; kept is its second
    // output, for the closing message.
    const CorrectionResult result = VoidSaleAtTill(state.till, config, found, &kept);
    // Shown before the result is looked at, so the notices appear whether the sale was voided or
    // refused.
    ShowNotices(host, state.till);
    if (result != CorrectionResult::Done) {
        Refuse(host, result, *number);
        return;
    }
    host.ShowMessage(VoidedMessage(*number, kept, found.commission));
}

// Goes through the same steps as VoidSale. The search here takes only the settings, so the till is
// first used after the Yes.
void UndoReclaim(TCommandHost& host, TRallyState& state) {
    const auto number = AskNumberUnderPassword(host, state, " Undo Reclaim ");
    if (!number) return;
    const TConfig& config = state.settings.config;
    ReclaimToUndo found;
    if (const CorrectionResult result = FindReclaimToUndo(config, *number, found);
        result != CorrectionResult::Done) {
        Refuse(host, result, *number);
        return;
    }
    auto confirm = std::make_unique<TCorrectionConfirmDialog>(
        " Undo Reclaim ", ReclaimLines(found), "Undo this reclaim and put the item back on sale?");
    const bool go = host.RunDialog(*confirm) == tv::cmYes;
    confirm.reset();
    if (!go) return;
    std::string kept;
    const CorrectionResult result = UndoReclaimAtTill(state.till, config, found, &kept);
    ShowNotices(host, state.till);
    if (result != CorrectionResult::Done) {
        Refuse(host, result, *number);
        return;
    }
    host.ShowMessage(UndoneMessage(*number, kept));
}

}  // namespace commands
