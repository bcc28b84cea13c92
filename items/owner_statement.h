// An owner's statement at the desk: the owner's items on sale, sold (the price, the stall's
// commission and what the owner gets) and reclaimed, the charges taken at registration and the
// amount due, the figures of items/owner_figures.h that the ledger gives too. From it the desk
// hands every unsold item back at once, and prints the statement for the owner to sign.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/print_document.h"
#include "items/owner_figures.h"
#include "items/owner_payments.h"
#include "items/till_state.h"
#include "settings/config.h"

// The known owners of the register as it stands now, in the ledger's order.
std::vector<OwnerGroup> RegisterOwners(const TConfig& config);

// The owner's group now (nullopt: no item of theirs is left on the register).
std::optional<OwnerGroup> ReadOwner(const TConfig& config, const OwnerKey& owner);

// "Ann Lee  G3ABC", as the ledger names the owner.
std::string OwnerLabel(const OwnerGroup& owner);

// An amount as the statement and the ledger show it: "45.00".
std::string StatementMoney(double amount);

// The statement's lines (code page 437), as the dialog shows them and the printer prints them
// before the signature line: the items under their headings, then the figures. `paid`: the
// owner's mark at the desk, shown at the end.
std::vector<std::string> StatementLines(const OwnerGroup& owner, const TConfig& config,
                                        const OwnerPayment* paid);

// The printed statement: the rally's heading, the lines above, the date and a signature line.
PrintDocument OwnerStatementDocument(const OwnerGroup& owner, const TConfig& config, const OwnerPayment* paid,
                                     const std::function<std::string()>& dateLine = {});

struct HandBackOutcome {
    std::vector<std::string> handedBack;  // item numbers reclaimed now
    // Item numbers not handed back, with why ("sold at another till", a lock refused, ...).
    std::vector<std::pair<std::string, std::string>> notHandedBack;
};
// Every item of the owner on sale, reclaimed one by one as Item Reclaimed does (a whole
// operation each), each only while it is still on sale when its turn comes under the lock.
HandBackOutcome HandBackUnsold(TillState& till, const TConfig& config, const OwnerGroup& owner);
// The operator's account of it, one message.
std::string HandBackMessage(const HandBackOutcome& outcome);
