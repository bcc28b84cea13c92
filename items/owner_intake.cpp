/*
 * Takes in several items for an owner at one go. KnownOwner searches the stored items for details
 * to reuse, RegisterList registers a list one record at a time, ItemsByOwner splits the registered
 * items by owner, and IntakeSheetDocument lays out the sheet for one such owner. TakenItem links
 * the steps, pairing each record with the number it was given. The till state is passed in and
 * handed on for each registration, so the items must go through in sequence.
 */
#include "items/owner_intake.h"

#include <algorithm>

#include "accounts/amounts.h"
#include "common/date_time.h"
#include "common/file_helpers.h"
#include "items/owner_rule.h"
#include "items/record_files.h"
#include "platform/os/text_file.h"

namespace {

std::string Join(std::string_view a, std::string_view b) {
    std::string s(a);
    s += b;
    return CutText(s);
}

}  // namespace

std::optional<ItemRecord> KnownOwner(std::string_view filePath, std::string_view callsign) {
    const std::string wanted = FoldOwnerText(callsign);
    // Tested after folding, so a callsign that folds to nothing matches no one, instead of
    // matching every item without a callsign.
    if (wanted.empty()) return std::nullopt;
    const auto numbers = RecordNumbers(filePath);
    // Walking backwards finds the latest item only if RecordNumbers lists them in ascending order.
    // The search ends at the first match.
    if (!numbers) return std::nullopt;
    // The latest registration has the owner's details as they were last given.
    for (auto it = numbers->rbegin(); it != numbers->rend(); ++it) {
        os::TextFile file;
        if (!OpenItemFileForReading(file, filePath, ItemFileKind::Item, *it)) continue;
        ItemRecord record;
        const bool read = TryReadItemRecord(file, record);
        file.Close();
        // A damaged file can still serve when its callsign was read; without one there is nothing
        // to match.
        if (!read && record.OwnerCallsign.empty()) continue;
        if (FoldOwnerText(record.OwnerCallsign) != wanted) continue;
        // Only the four owner fields are copied, so the old item's description, prices and kind of
        // payment do not reach the new one.
        ItemRecord owner;
        owner.OwnerName = record.OwnerName;
        owner.OwnerAddress = record.OwnerAddress;
        owner.OwnerTel = record.OwnerTel;
        owner.OwnerCallsign = record.OwnerCallsign;
        return owner;
    }
    return std::nullopt;
}

ListRegistration RegisterList(TillState& till, const TConfig& config, std::int16_t last,
                              const std::vector<ItemRecord>& items) {
    ListRegistration done;
    // Set before any return, so the caller gets a usable last number even when nothing is
    // registered.
    done.last = last;
    if (items.empty()) return done;
    // Refusals that would stop the list on its first item stop it before it.
    if (last + static_cast<int>(items.size()) > kHighestItemNumber) {
        done.result = RegisterResult::TooHigh;
        done.number = static_cast<std::int16_t>(std::max<int>(last + 1, 0));
        return done;
    }
    if (IsNumberTooLarge(config.ChargePerItem)) {
        done.result = RegisterResult::ChargeTooLarge;
        done.number = static_cast<std::int16_t>(last + 1);
        return done;
    }
    for (const ItemRecord& record : items) {
        // Asked afresh for each item, starting one above the last number used. What counts
        // afterwards is the number RegisterAtTill reports, not the one wanted.
        const std::int16_t wanted =
            NextNumberForTill(till, config.FilePath, static_cast<std::int16_t>(done.last + 1));
        const TillRegistration one = RegisterAtTill(till, config, wanted, record);
        if (one.result != RegisterResult::Registered) {
            done.result = one.result;
            done.number = one.number;
            // A number the failure does not give back stays used, as at New Item.
            if (!GivesNumberBack(one.result)) done.last = std::max(done.last, one.number);
            return done;
        }
        done.last = one.number;
        done.registered.push_back({std::to_string(one.number), record});
    }
    return done;
}

PrintDocument IntakeSheetDocument(const TConfig& config, const ItemRecord& owner,
                                  const std::vector<TakenItem>& items,
                                  const std::function<std::string()>& dateLine) {
    PrintDocument sheet;
    sheet.Line(Join("Bring and Buy at ", config.RallyName));
    // A caller can supply its own date line; with none given, TicketDateLine provides it.
    sheet.Line(dateLine ? CutText(dateLine()) : TicketDateLine());
    sheet.Line(Join("Organised by ", config.OrganiserName));
    sheet.Line("Owner Intake");
    sheet.Line("");
    sheet.Line(Join("Name:", owner.OwnerName));
    sheet.Line(Join("Address:", owner.OwnerAddress));
    sheet.Line(Join("Tel. No. ", owner.OwnerTel));
    sheet.Line(Join("Callsign:", owner.OwnerCallsign));
    sheet.Rule();
    for (const TakenItem& item : items) {
        std::string number = item.number;
        // Padding on the left aligns the digits: "7" becomes two blanks and 7. Numbers of three or
        // more digits are left alone.
        if (number.size() < 3) number.insert(0, 3 - number.size(), ' ');
        std::string price = Join("\x9C", item.record.AskingPrice);
        // The width of 7 includes the one-byte currency sign, so a price of "5" gets five blanks
        // after it. A longer price is not cut here and pushes its description to the right.
        if (price.size() < 7) price.append(7 - price.size(), ' ');
        sheet.Line(Join(number + "  " + price + "  ", item.record.Description));
    }
    sheet.Rule();
    sheet.Line("Items taken in: " + std::to_string(items.size()));
    sheet.Line("");
    sheet.Line("I have handed these items to the stall to be sold on my behalf.");
    sheet.Line("");
    sheet.Line("");
    sheet.Line("Signature: ______________________________");
    sheet.Line("");
    sheet.End();
    return sheet;
}

// The two vectors run in parallel: keys[i] belongs to owners[i], so both must grow together. Items
// of owners A, B, A give the groups A, A and B, and no group is ever empty.
std::vector<std::vector<TakenItem>> ItemsByOwner(const std::vector<TakenItem>& items) {
    std::vector<std::vector<TakenItem>> owners;
    std::vector<OwnerKey> keys;
    for (const TakenItem& item : items) {
        const OwnerKey key = OwnerKeyOf(item.record);
        const auto at = std::find(keys.begin(), keys.end(), key);
        if (at == keys.end()) {
            keys.push_back(key);
            owners.push_back({item});
        } else {
            owners[static_cast<std::size_t>(at - keys.begin())].push_back(item);
        }
    }
    return owners;
}
