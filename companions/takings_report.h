// LEDGR's second report, from JOURNAL.KES: what the stall took per hour and per till, the sales
// voided and the reclaims undone, and a check that the journal's bookings, replayed from the
// start of the event, end at the totals ACCOUNTS.KES holds. It goes to a file of its own
// (TAKINGS.TXT), so the ledger itself stays as it always was; a treasurer reads the two side by
// side: the ledger owner by owner, the takings by hour and till as the cash was counted.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/accounts_file.h"
#include "items/journal.h"
#include "platform/os/clock.h"

namespace companions {

inline constexpr std::string_view kTakingsFileName = "TAKINGS.TXT";
inline constexpr std::string_view kJournalAgrees = "The journal and the accounts agree.";
inline constexpr std::string_view kJournalDisagrees = "The journal and the accounts do not agree.";

struct JournalCheck {
    bool agrees = false;
    std::vector<std::string> lines;  // what differs, each line named; the verdict last
};

// Replays the bookings of `installation`'s lines (each installation keeps its own ACCOUNTS.KES)
// from 0 and 0, the totals an event starts with: every whole line must find the totals the one
// before it left, and the last must leave what `accounts` holds (nullopt: there is no file to
// compare with). A line that cannot be read, or an operation still unfinished, makes the check
// fail, named with its number. `accountsName` is the file as the operator knows it.
JournalCheck CheckJournal(const JournalLines& journal, std::string_view installation,
                          const std::optional<AccountsTexts>& accounts, std::string_view accountsName);

// The whole report: heading, takings by hour, by till, the voids, the undone reclaims, the
// lines that cannot be read, and the check. Code page 437 lines without their ends.
std::vector<std::string> TakingsReport(const JournalLines& journal, const JournalCheck& check,
                                       std::string_view journalName, const os::LocalTime& made);

}  // namespace companions
