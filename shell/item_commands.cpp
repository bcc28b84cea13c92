// Taking an item in, printing its ticket, selling it and handing it back.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "items/dialogs/intake_dialogs.h"
#include "items/item_operations.h"
#include "printing/printer_profile.h"
#include "shell/commands.h"

namespace {

// The second of the two tones after an unknown item number follows the first after this pause,
// so the operator hears two distinct beeps.
constexpr auto kPauseBetweenTones = std::chrono::milliseconds(250);

// LastItemNumber is a signed 16-bit counter; stepping it wraps rather than overflows.
std::int16_t Stepped(std::int16_t value, int step) { return static_cast<std::int16_t>(value + step); }

}  // namespace

void commands::NewItem(TCommandHost& host, TRallyState& state) {
    std::int16_t& last = state.settings.lastItemNumber;
    // Numbers taken at other tills since this one last looked are passed over before the
    // number is shown; alone, the next number is always the one after LastItemNumber.
    last = NextNumberForTill(state.till, state.settings.config.FilePath, Stepped(last, +1));
    ShowNotices(host, state.till);
    const std::int16_t n = last;
    const std::string number = std::to_string(n);

    auto dialog = std::make_unique<TIntakeDialog>(number);
    const std::uint16_t command = host.RunDialog(*dialog);
    // The refusal is shown however the dialog ended, so the operator learns why nothing more
    // can be taken in.
    if (ItemNumberTooHigh(n)) host.ShowMessage(TooHighMessage());
    if (command == tv::cmCancel) {
        last = Stepped(last, -1);
        return;
    }
    // A refused number stays used: the next New Item offers the one after it.
    if (ItemNumberTooHigh(n)) return;

    const ItemRecord record = dialog->record();
    dialog.reset();
    RegisterShownItem(host, state, n, record);
}

std::optional<std::int16_t> commands::RegisterShownItem(TCommandHost& host, TRallyState& state,
                                                        std::int16_t n, const ItemRecord& record) {
    std::int16_t& last = state.settings.lastItemNumber;
    state.itemRecord = record;
    const TillRegistration done = RegisterAtTill(state.till, state.settings.config, n, record);
    ShowNotices(host, state.till);
    // A number taken at another till while the dialog was open moves this item on: the counter
    // follows, and the ticket carries the number in the file.
    if (done.number != n) last = done.number;
    const std::string registered = std::to_string(done.number);
    if (done.result != RegisterResult::Registered) {
        if (GivesNumberBack(done.result)) last = Stepped(last, -1);
        host.ShowMessage(RegisterMessage(done.result, registered));
        return std::nullopt;
    }
    PrintItemTicket(state.settings, state.printQueue, registered, record);
    if (done.number != n) host.ShowMessage(MovedNumberMessage(n, done.number));
    return done.number;
}

void commands::PrintItemTicket(const TSettings& settings, PrintQueue& queue, std::string_view itemNumber,
                               const ItemRecord& record) {
    QueueDocument(queue, ItemTicketDocument(itemNumber, record, settings.config), settings.printer,
                  settings.connection);
}

void commands::SellItem(TCommandHost& host, TRallyState& state) {
    auto dialog = std::make_unique<TSaleDialog>();
    // A price the accounts cannot take is refused while the dialog still holds what was typed:
    // the operator corrects it, or cancels, and nothing is written meanwhile.
    for (;;) {
        if (host.RunDialog(*dialog) == tv::cmCancel) return;
        state.saleRecord = dialog->record();
        const SaleResult check = CheckSale(state.settings.config, state.saleRecord);
        if (check == SaleResult::Recorded) break;
        host.ShowMessage(SaleMessage(check, state.saleRecord.ItemNumber));
        if (check != SaleResult::PriceTooLarge) return;
    }
    dialog.reset();

    const SaleRecord& sale = state.saleRecord;
    const SaleResult result = SellAtTill(state.till, state.settings.config, sale);
    ShowNotices(host, state.till);
    if (result == SaleResult::Recorded) return;
    host.ShowMessage(SaleMessage(result, sale.ItemNumber));
    if (result == SaleResult::NoItem) host.RefuseWithTones(2, kPauseBetweenTones);
}

void commands::ShowNotices(TCommandHost& host, TillState& till) {
    for (const std::string& notice : TakeNotices(till)) host.ShowMessage(notice);
}

void commands::ReclaimItem(TCommandHost& host, TRallyState& state) {
    const TConfig& config = state.settings.config;
    auto dialog = std::make_unique<TReclaimDialog>();
    if (host.RunDialog(*dialog) == tv::cmCancel) return;
    const std::string number = dialog->itemNumber();
    dialog.reset();

    const ReclaimResult result = ReclaimAtTill(state.till, config, number);
    ShowNotices(host, state.till);
    if (result != ReclaimResult::Reclaimed) host.ShowMessage(ReclaimMessage(result, number));
}
