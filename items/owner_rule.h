// Which items belong to one owner. Owners are typed afresh at every registration, so the same
// owner is written "G3ABC " once and "g3abc" the next time: two items are one owner's when their
// callsigns and their names are the same once letter case and the blanks around them are set
// aside. The ledger, the owners' statements and the intake all go by this rule.
#pragma once
#include <compare>
#include <string>
#include <string_view>

#include "items/item_files.h"

// The text without the blanks and tabs around it.
std::string_view TrimOwnerBlanks(std::string_view text);

// The text as the rule compares it: without the blanks around it, ASCII letters in lower case.
std::string FoldOwnerText(std::string_view text);

// One owner: the folded callsign first, then the folded name.
struct OwnerKey {
    std::string callsign;
    std::string name;
    auto operator<=>(const OwnerKey&) const = default;
};

OwnerKey OwnerKeyOf(std::string_view callsign, std::string_view name);
OwnerKey OwnerKeyOf(const ItemRecord& record);

// True when the two records name one owner.
bool SameOwner(const ItemRecord& a, const ItemRecord& b);
