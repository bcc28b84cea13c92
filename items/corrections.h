// Corrections under the password: a sale voided (the item goes back on sale and exactly the
// commission the sale added comes off ACCOUNTS.KES) and a reclaim undone (the item goes back
// on sale). Neither deletes what was typed: the record file is kept in the item directory under
// a name of its own, which the start-up scan, the item list, LEDGR's listing and Check Item never
// read (WIPER archives it with the records). Each is a whole operation in JOURNAL.KES, VOID or
// UNDO, under the tills' lock like every other (items/till_session.h).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "items/item_files.h"
#include "items/journal.h"
#include "items/record_files.h"
#include "items/till_state.h"
#include "settings/config.h"

// ---- Kept files ------------------------------------------------------------------------------
// Their names: items/record_files.h (kVoidedPrefix, kUndonePrefix, IsKeptFileName).

// The name (no directory) under which the next voided sale file (VoidSale) or undone reclaim
// file (UndoReclaim) of `number` is kept; nullopt when all 999 are taken or the number names no
// file.
std::optional<std::string> FreeKeptName(std::string_view filePath, JournalOperation operation,
                                        std::string_view number);

// ---- Void Sale -------------------------------------------------------------------------------
enum class CorrectionResult : std::uint8_t {
    Done,
    NotSold,        // no sold file of the number: nothing written
    NotReclaimed,   // no reclaim file of the number: nothing written
    CannotRead,     // the record file is there but cannot be read
    SoldElsewhere,  // sold at a till of another installation: its commission is in that
                    // till's ACCOUNTS.KES, so it is voided there
    Changed,        // the file, or its line in the journal, changed since it was shown
    NoRoom,         // every kept name of the number is taken
    CannotKeep,     // the record file could not be given its kept name: nothing changed
    ItemFilesBusy,  // the tills' lock (as for a sale): nothing written
    ItemFilesNoLocks,
    ItemFilesRefused,
    AccountsBusy,  // ACCOUNTS.KES: nothing written
    AccountsNoLocks,
    AccountsRefused,
    CannotOpenAccounts,
    CannotCreateAccounts,
    CommissionsUnreadable,  // line 1 of ACCOUNTS.KES is not a number
    TooLarge,               // the total less the commission is no storable amount
};

// A sale as the void finds it, for the operator to confirm.
struct SaleToVoid {
    SaleRecord sale;          // the sold file; ItemNumber as typed
    std::string description;  // the item file's; empty without one
    std::string content;      // the sold file's lines as read, to see it unchanged at the void
    // What the sale added to the commissions total. From its line in JOURNAL.KES (the amounts
    // before and after, whatever the settings are now); only where no line names the file (a
    // sale from before the journal) by the rule of the sale with today's settings.
    double commission = 0;
    bool byTodaysRule = false;
    std::optional<AccountsLines> saleBefore;  // the sale's line: ACCOUNTS.KES before and after it
    std::optional<AccountsLines> saleAfter;
};
// Reads the sale of `number` for the confirmation: NotSold, CannotRead, SoldElsewhere or Done.
CorrectionResult FindSaleToVoid(TillState& till, const TConfig& config, std::string_view number,
                                SaleToVoid& found);
// The void under the tills' lock and ACCOUNTS.KES's: refused (Changed) when the sold file or
// its journal line is no longer what the operator confirmed. The sold file is kept under its
// VOID name and the commissions total goes down by exactly what the sale added: back to the
// very text it had before the sale when nothing was booked since, else the total less that
// amount. Line 2 is copied as it stands.
CorrectionResult VoidSaleAtTill(TillState& till, const TConfig& config, const SaleToVoid& seen,
                                std::string* keptName = nullptr);

// ---- Undo Reclaim ----------------------------------------------------------------------------
struct ReclaimToUndo {
    std::string number;
    std::string description;  // the item file's; empty without one
    std::string ownerName;
    std::string reclaimLine;  // "Reclaimed at ..."
    std::string content;
};
// NotReclaimed, CannotRead or Done.
CorrectionResult FindReclaimToUndo(const TConfig& config, std::string_view number, ReclaimToUndo& found);
// The undo under the tills' lock: the reclaim file kept under its UNREC name.
CorrectionResult UndoReclaimAtTill(TillState& till, const TConfig& config, const ReclaimToUndo& seen,
                                   std::string* keptName = nullptr);

// The operator's words for a result other than Done.
std::string CorrectionMessage(CorrectionResult result, std::string_view number);
// "Item 7 is on sale again", what came off the commissions and the name the file is kept
// under, each centred on a line of its own.
std::string VoidedMessage(std::string_view number, std::string_view kept, double commission);
std::string UndoneMessage(std::string_view number, std::string_view kept);
