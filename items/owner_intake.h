// One owner's items taken in together: the owner's details found again by callsign, a prepared
// list registered as a whole, and the intake sheet the owner signs. Each item is registered as
// New Item registers it (RegisterAtTill), one after the other.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/print_document.h"
#include "items/item_operations.h"
#include "items/till_state.h"
#include "settings/config.h"

// The owner's name, address and telephone as the latest registered item of that callsign has
// them (the owner rule's letter case and blanks set aside), in the record's owner fields; the
// callsign as typed there. nullopt for an empty callsign and one no item file carries.
std::optional<ItemRecord> KnownOwner(std::string_view filePath, std::string_view callsign);

// One item taken in, for the intake sheet and the label sheet.
struct TakenItem {
    std::string number;
    ItemRecord record;
};

struct ListRegistration {
    std::vector<TakenItem> registered;                   // in the order of the list
    RegisterResult result = RegisterResult::Registered;  // what stopped it, when it stopped
    std::int16_t number = 0;                             // the number the failure concerns
    std::int16_t last = 0;                               // the highest number given out
};
// Registers every item of the list under the next numbers after `last` (LastItemNumber).
// Refused whole (TooHigh) when the numbers up to the highest cannot hold the list, and whole
// (ChargeTooLarge) when the charge is no storable amount; otherwise a failure met on the way
// stops it there, and what was registered before stays registered, as the result says.
ListRegistration RegisterList(TillState& till, const TConfig& config, std::int16_t last,
                              const std::vector<ItemRecord>& items);

// The sheet the owner signs at the desk: the rally's heading, the owner's details, one line per
// item with its number, price and description, the count and a signature line.
PrintDocument IntakeSheetDocument(const TConfig& config, const ItemRecord& owner,
                                  const std::vector<TakenItem>& items,
                                  const std::function<std::string()>& dateLine = {});

// The items grouped by owner (items/owner_rule.h), owners in the order of their first item: a
// list may hold several owners, and each signs a sheet of their own.
std::vector<std::vector<TakenItem>> ItemsByOwner(const std::vector<TakenItem>& items);
