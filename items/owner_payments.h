// PAID.KES in the item file directory: the owners settled at the desk, one line each, with what
// they were paid, when and at which till. The register's other readers never open it (no record
// file has its name). It is rewritten whole under the tills' lock as a whole operation of the
// journal (PAID), so a till stopped half-way leaves the old list or the new one, never a piece.
//
// A line (code page 437, CR LF), values quoted, a quote inside doubled:
//   callsign="G3ABC" name="Ann Lee" paid="45.00" date="2026-05-09" time="15:20:07" till="..."
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "items/owner_figures.h"
#include "items/till_state.h"
#include "settings/config.h"

inline constexpr std::string_view kPaidFileName = "PAID.KES";

struct OwnerPayment {
    std::string callsign;  // as the statement showed the owner
    std::string name;
    std::string paid;  // the amount handed over, "45.00"
    std::string date;  // "2026-05-09"
    std::string time;  // "15:20:07"
    std::string till;
    OwnerKey Key() const { return OwnerKeyOf(callsign, name); }
};

struct PaidList {
    std::vector<OwnerPayment> payments;  // in the order they were made
    std::vector<int> unreadable;         // line numbers that do not have the form above (kept as they are)
    std::vector<std::string> kept;       // those lines, written back unchanged
};

// Nothing there: an empty list.
PaidList ReadPaidList(std::string_view filePath);
const OwnerPayment* FindPayment(const PaidList& list, const OwnerKey& owner);

// The line of a payment, and back.
std::string PaymentLine(const OwnerPayment& payment);
std::optional<OwnerPayment> ParsePaymentLine(std::string_view line);

enum class PaidResult : std::uint8_t {
    Recorded,
    AlreadyPaid,  // marking: the owner is on the list already (another till, or earlier)
    NotPaid,      // taking back: the owner is not on the list
    CannotCreate,
    ItemFilesBusy,
    ItemFilesNoLocks,
    ItemFilesRefused,
};
// Puts the owner on the list as paid `amount` now, under the lock and in the journal.
PaidResult MarkPaidAtTill(TillState& till, const TConfig& config, const OwnerGroup& owner,
                          std::string_view amount);
// Takes the owner's mark back (the caller has asked for the edit password).
PaidResult TakeBackPaidAtTill(TillState& till, const TConfig& config, const OwnerKey& owner);
std::string PaidMessage(PaidResult result);
