// The sales desk: one window for the queue of buyers, a basket each, paid in one go.
#include <chrono>
#include <memory>
#include <string>

#include "items/dialogs/sales_desk_dialog.h"
#include "items/item_operations.h"
#include "items/sales_desk.h"
#include "printing/printer_profile.h"
#include "shell/commands.h"

namespace {

// The two tones of an unknown number, as Item Sold sounds them.
constexpr auto kPauseBetweenTones = std::chrono::milliseconds(250);

std::string PaidNotice(const Basket& basket, std::string_view tendered) {
    const double total = basket.Total();
    std::string text = "Paid: " + std::to_string(basket.Lines().size()) +
                       (basket.Lines().size() == 1 ? " item, " : " items, ") + "total \x9C" +
                       MoneyText(total);
    if (const auto change = ChangeFor(tendered, total)) text += ", change \x9C" + MoneyText(*change);
    return text;
}

void Pay(TCommandHost& host, TRallyState& state, TSalesDeskDialog& desk) {
    const TConfig& config = state.settings.config;
    Basket& basket = desk.basket();
    const std::string tendered = desk.tendered();
    const PayResult result = PayBasket(state.till, config, basket, tendered);
    commands::ShowNotices(host, state.till);
    if (result == PayResult::Paid) {
        if (!PrintingSwitchedOff(config)) {
            QueueDocument(state.printQueue, BuyerReceiptDocument(basket, config, tendered),
                          state.settings.printer, state.settings.connection);
        }
        desk.afterPay(PaidNotice(basket, tendered), true);
        return;
    }
    // Which lines were recorded and which not, and why: the operator mends and pays again, and
    // the lines already recorded are not recorded twice.
    host.ShowMessage(PayReport(result, basket));
    desk.afterPay(result == PayResult::Part ? "Some lines are paid: see each line" : "", false);
}

}  // namespace

void commands::SalesDesk(TCommandHost& host, TRallyState& state, std::string_view scanned) {
    auto desk = std::make_unique<TSalesDeskDialog>(state.settings.config);
    desk->onUnknownNumber = [&host] { host.RefuseWithTones(2, kPauseBetweenTones); };
    desk->onPay = [&host, &state](TSalesDeskDialog& open) { Pay(host, state, open); };
    if (!scanned.empty()) desk->AddNumber(scanned);
    host.RunDialog(*desk);
}
