// What the register says about each owner: every item with what it fetched, the commission by
// the rule of the sale and what the owner gets, grouped by owner (items/owner_rule.h). The
// ledger and the owner's statement at the desk both take their figures from here, so the two
// agree to the penny.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "items/item_files.h"
#include "items/owner_rule.h"
#include "settings/config.h"

// One item number that has a record file.
struct OwnerItem {
    std::string number;  // plain decimal, as in the file names
    ItemStatus status = ItemStatus::None;
    bool hasItemFile = false;        // registered (the file is there, readable or not)
    bool ownerKnown = false;         // the item file was read, so the owner fields hold something
    ItemRecord record;               // what the item file holds (empty when not read)
    std::string buyingPrice;         // sold: the price paid as it was typed
    double price = 0;                // sold: ParseAmount of it
    double commission = 0;           // sold: price x percent / 100 above the charge break, else 0
    double balance = 0;              // sold: what the owner's receipt says is due
    std::string receiptFigure;       // sold at a price that is no number: the text the receipt showed
    std::vector<std::string> notes;  // damage and doubts, one sentence each
};

// One way an owner's name and callsign were typed, with the items that have it.
struct OwnerSpelling {
    std::string name;  // exactly as in the item files
    std::string callsign;
    std::vector<std::string> numbers;
};

// The items of one owner by the owner rule.
struct OwnerGroup {
    bool known = true;  // false: the items whose item file is missing or unreadable
    std::string name;   // as the owner's first item has it, without the blanks around it
    std::string callsign;
    std::vector<OwnerSpelling> spellings;  // every form seen, in the order of their first items
    std::vector<OwnerItem> items;       // by item number
    double due = 0;                        // the balances of the sold items
};

// The rule's form of a known owner.
inline OwnerKey KeyOf(const OwnerGroup& owner) { return OwnerKeyOf(owner.callsign, owner.name); }

// Reads the record files of one number. Damaged files are read as the main program reads them
// (missing lines empty, long lines cut); an item file whose line 10 is not a number, which would
// stop the main program, is noted as damaged and read all the same.
OwnerItem ReadOwnerItem(const TConfig& config, std::string_view dataDirectory, std::string_view number);

// The items (in number order) by owner: owners in the order a list of names is looked through
// (letter case ignored, then exactly), the items of no known owner last.
std::vector<OwnerGroup> GroupByOwner(std::vector<OwnerItem> items);

// Every owner of the numbers given (RecordNumbers), read from the disk now.
std::vector<OwnerGroup> ReadOwners(const TConfig& config, std::string_view dataDirectory,
                                   const std::vector<std::string>& numbers);

// One owner's figures, as the owner is settled with.
struct OwnerFigures {
    int registered = 0;  // items with an item file: each paid the charge at registration
    int onSale = 0;
    int sold = 0;
    int reclaimed = 0;
    double prices = 0;       // the sold items' prices
    double commissions = 0;  // the stall's commission on them
    double charges = 0;      // registered x charge per item, taken when each item came in
    double due = 0;          // what the owner gets: the balances of the sold items
};
OwnerFigures FiguresOf(const OwnerGroup& owner, const TConfig& config);
