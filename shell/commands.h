// The commands of the menus, over what TCommandHost gives them: each runs its dialog, calls the
// plain function of the subsystem that owns the work, and turns the result into the message.
// The rows of shell/command_table.cpp run them; TRallyApp's members of the same names too.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "items/item_files.h"
#include "printing/print_queue.h"
#include "settings/settings.h"
#include "shell/command_host.h"
#include "shell/rally_state.h"

namespace tv {
struct TColorGroup;
}  // namespace tv

namespace commands {

// The small commands of the first menu (shell_commands.cpp).
void ShowAbout(TCommandHost& host);
void DosShell(TCommandHost& host);
void ChangeColours(TCommandHost& host);

// Items (item_commands.cpp): taking an item in under the next number, selling it, handing it
// back; the two-part ticket of `record` under its number.
void NewItem(TCommandHost& host, TRallyState& state);
void SellItem(TCommandHost& host, TRallyState& state);
void ReclaimItem(TCommandHost& host, TRallyState& state);
// What the till found stopped half-way at another till, and settled, one box each.
void ShowNotices(TCommandHost& host, TillState& till);
void PrintItemTicket(const TSettings& settings, PrintQueue& queue, std::string_view itemNumber,
                     const ItemRecord& record);
// The work of New Item once its dialog has closed on item `n` (the number shown): registered
// under the tills' lock, the counter kept right, the ticket queued, the operator told of any
// failure. The number registered; none when it failed.
std::optional<std::int16_t> RegisterShownItem(TCommandHost& host, TRallyState& state, std::int16_t n,
                                              const ItemRecord& record);

// One owner's items, one row after another or from a prepared list, with the owner's intake
// sheet at the end and a label sheet on request (intake_commands.cpp).
void OwnerIntake(TCommandHost& host, TRallyState& state);

// An owner's statement at the desk: the unsold items handed back, the owner marked paid, the
// statement printed (statement_commands.cpp).
void OwnerStatement(TCommandHost& host, TRallyState& state);

// The sales desk (desk_commands.cpp): a basket per buyer, paid in one go with one receipt;
// `scanned` is the number of a scan that opened it.
void SalesDesk(TCommandHost& host, TRallyState& state, std::string_view scanned = {});

// Looking items up and the password (lookup_commands.cpp).
void EditOrCheckItem(TCommandHost& host, TRallyState& state);
void ShowSale(TCommandHost& host, TRallyState& state, std::string_view itemNumber);
void ChangePassword(TCommandHost& host, TSettings& settings);

// The corrections under the password (correction_commands.cpp): a sale voided, a reclaim undone.
void VoidSale(TCommandHost& host, TRallyState& state);
void UndoReclaim(TCommandHost& host, TRallyState& state);

// The item list windows, the Window menu's arrangements and the accounts (list_commands.cpp).
void OpenItemListWindow(TCommandHost& host, TRallyState& state);
void TileWindows(TCommandHost& host);
void CascadeWindows(TCommandHost& host);
void ShowAccounts(TCommandHost& host);
void ResetAccounts(TCommandHost& host, TRallyState& state);

// Settings and the questionnaire (settings_commands.cpp).
void Configure(TCommandHost& host, TSettings& settings);
void PrinterSetup(TCommandHost& host, TSettings& settings);
// PRINTCON.CFG, as the file holds it: kept for the next start (the run keeps the printer its
// queue was laid out for).
void PrinterConnection(TCommandHost& host, TSettings& settings);
void PrintQuestionnaire(TCommandHost& host, const TSettings& settings, PrintQueue& queue);

}  // namespace commands

// The groups and items of the colour dialog (shell_commands.cpp).
std::vector<tv::TColorGroup> RallyColourGroups();
