// An owner's statement at the desk: the owner chosen from the register, the statement, and what
// the desk does from it (hand the unsold items back, mark the owner paid or take that back
// under the edit password, print the statement for the owner to sign).
#include <memory>
#include <string>
#include <vector>

#include "accounts/dialogs/accounts_dialogs.h"
#include "items/dialogs/statement_dialogs.h"
#include "items/item_operations.h"
#include "items/owner_statement.h"
#include "platform/tv/password_line.h"
#include "printing/printer_profile.h"
#include "settings/password.h"
#include "shell/commands.h"

namespace {

// Settles up with one owner at a time: the text typed over a list of owners is resolved to a
// single key, and that key drives a loop that reads the owner and the paid list, shows the
// statement and carries out the button pressed. Each action comes back to that loop, so the next
// statement is built from what the files hold by then. Only the key lives through the whole loop;
// the owner, the figures and the payment mark belong to one pass.
std::string Padded(std::string text, std::size_t width) {
    // The test keeps the unsigned subtraction from wrapping. "G4ABC" at width 8 gains three
    // spaces; a callsign of nine characters is kept whole and pushes the rest of its row one place
    // right.
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::vector<std::string> OwnerRows(const std::vector<OwnerGroup>& owners, const PaidList& paid) {
    std::vector<std::string> rows;
    for (const OwnerGroup& owner : owners) {
        std::string row = Padded(owner.callsign, 8) + " " + Padded(owner.name, 30) + " due \x9C" +
                          StatementMoney(owner.due);
        if (FindPayment(paid, KeyOf(owner))) row += "  paid";
        rows.push_back(row);
    }
    return rows;
}

// The owners the typed text names: by callsign, else by name, as the owner rule compares them.
// `byCallsign` says which of the two matched.
std::vector<const OwnerGroup*> Matching(const std::vector<OwnerGroup>& owners, const std::string& typed,
                                        bool& byCallsign) {
    const std::string folded = FoldOwnerText(typed);
    std::vector<const OwnerGroup*> found;
    byCallsign = true;
    // Without this, blank text would match an owner whose own folded callsign or name is empty.
    if (folded.empty()) return found;
    // The pointers gathered here lead into `owners`, so the result is good only while the caller's
    // vector lives and stays unchanged.
    for (const OwnerGroup& owner : owners) {
        if (KeyOf(owner).callsign == folded) found.push_back(&owner);
    }
    // A callsign match ends the search: text that is one owner's callsign and another's name picks
    // the first owner only.
    if (!found.empty()) return found;
    byCallsign = false;
    for (const OwnerGroup& owner : owners) {
        if (KeyOf(owner).name == folded) found.push_back(&owner);
    }
    return found;
}

// The owner chosen, or nullopt when the operator cancels.
std::optional<OwnerKey> PickOwner(TCommandHost& host, const TConfig& config) {
    for (;;) {
        // Read again on each try, so an owner registered meanwhile is in the list after a failed
        // match.
        const std::vector<OwnerGroup> owners = RegisterOwners(config);
        auto dialog = std::make_unique<TOwnerPickDialog>(OwnerRows(owners, ReadPaidList(config.FilePath)));
        if (host.RunDialog(*dialog) == tv::cmCancel) return std::nullopt;
        const std::string typed = dialog->owner();
        dialog.reset();
        bool byCallsign = true;
        const auto found = Matching(owners, typed, byCallsign);
        // Just one match is accepted, and its key is returned rather than the pointer, because
        // `owners` ends with this pass.
        if (found.size() == 1) return KeyOf(*found.front());
        if (found.empty()) {
            host.ShowMessage("No owner \"" + typed + "\" is on the register");
        } else {
            // The advice names the other field: two owners sharing a callsign give "2 owners have
            // that callsign: type the name", and typing the name then tells them apart.
            host.ShowMessage(std::to_string(found.size()) +
                             (byCallsign ? " owners have that callsign: type the name"
                                         : " owners have that name: type the callsign"));
        }
    }
}

void HandBack(TCommandHost& host, TRallyState& state, const OwnerGroup& owner) {
    std::string numbers;
    for (const OwnerItem& item : owner.items) {
        // Joins only the items on sale: 3 and 7 on sale with 5 sold gives "3, 7", the first number
        // going in without a comma.
        if (item.status == ItemStatus::OnSale) numbers += (numbers.empty() ? "" : ", ") + item.number;
    }
    auto confirm = std::make_unique<THandBackDialog>("Hand back to " + OwnerLabel(owner) +
                                                     " every item still on sale: " + numbers + "?");
    const std::uint16_t answer = host.RunDialog(*confirm);
    confirm.reset();
    // Any answer but Yes, closing the box included, leaves before a file is touched.
    if (answer != tv::cmYes) return;
    const HandBackOutcome outcome = HandBackUnsold(state.till, state.settings.config, owner);
    commands::ShowNotices(host, state.till);
    host.ShowMessage(HandBackMessage(outcome));
}

void UndoPaid(TCommandHost& host, TRallyState& state, const OwnerKey& key) {
    TConfig& config = state.settings.config;
    auto dialog = std::make_unique<TUndoPaidDialog>();
    if (host.RunDialog(*dialog) == tv::cmCancel) return;
    // The typed password is read from the dialog's own line, so the check has to come before the
    // dialog is destroyed.
    const bool passwordRight = CheckAndRenewPassword(config, dialog->passwordLine->typed());
    dialog.reset();
    if (!passwordRight) {
        host.ShowMessage(kIncorrectPassword);
        host.RefuseWithTones(1);
        return;
    }
    const PaidResult result = TakeBackPaidAtTill(state.till, config, key);
    commands::ShowNotices(host, state.till);
    host.ShowMessage(result == PaidResult::Recorded ? "The owner is no longer marked paid"
                                                    : PaidMessage(result));
}

}  // namespace

void commands::OwnerStatement(TCommandHost& host, TRallyState& state) {
    const TConfig& config = state.settings.config;
    const auto key = PickOwner(host, config);
    if (!key) return;
    for (;;) {
        // The owner is looked up afresh by key on each pass, since the action just done may have
        // changed the items or left none to show.
        const auto owner = ReadOwner(config, *key);
        if (!owner) {
            host.ShowMessage("The owner's items are no longer on the register");
            return;
        }
        const PaidList paid = ReadPaidList(config.FilePath);
        // `mark` points into `paid`, or is null when the owner is not marked paid; `paid` must
        // outlive its last use in the print case below.
        const OwnerPayment* mark = FindPayment(paid, *key);
        const OwnerFigures figures = FiguresOf(*owner, config);
        auto dialog = std::make_unique<TOwnerStatementDialog>(
            StatementLines(*owner, config, mark),
            StatementButtons{figures.onSale > 0, mark != nullptr, PrintingSwitchedOn(config)});
        const std::uint16_t command = host.RunDialog(*dialog);
        dialog.reset();
        // A `break` here leaves only the switch, so the statement opens again after the action; a
        // command not listed ends the operation.
        switch (command) {
            case cmStatementHandBack: HandBack(host, state, *owner); break;
            case cmStatementPaid: {
                // The sum recorded is the one worked out for the statement just shown, and the
                // message repeats it.
                const PaidResult result =
                    MarkPaidAtTill(state.till, config, *owner, StatementMoney(figures.due));
                ShowNotices(host, state.till);
                host.ShowMessage(result == PaidResult::Recorded
                                     ? OwnerLabel(*owner) + " is marked paid \x9C" +
                                           StatementMoney(figures.due)
                                     : PaidMessage(result));
                break;
            }
            case cmStatementUndoPaid: UndoPaid(host, state, *key); break;
            case cmStatementPrint:
                QueueDocument(state.printQueue, OwnerStatementDocument(*owner, config, mark),
                              state.settings.printer, state.settings.connection);
                break;
            default: return;
        }
    }
}
