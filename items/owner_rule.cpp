/*
 * Builds the keys by which owners are compared: each text is trimmed, then folded. Both OwnerKeyOf
 * forms and SameOwner go through this one path, so they cannot disagree.
 */
#include "items/owner_rule.h"

std::string_view TrimOwnerBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    // A text of blanks alone ends here; past this test a last non-blank surely exists. " g3 "
    // gives first 1, last 2, length 2.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string FoldOwnerText(std::string_view text) {
    // Only ASCII letters fold: code page 437 letters above 127 stay as typed, as they always did.
    std::string folded(TrimOwnerBlanks(text));
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

OwnerKey OwnerKeyOf(std::string_view callsign, std::string_view name) {
    return {FoldOwnerText(callsign), FoldOwnerText(name)};
}

OwnerKey OwnerKeyOf(const ItemRecord& record) { return OwnerKeyOf(record.OwnerCallsign, record.OwnerName); }

bool SameOwner(const ItemRecord& a, const ItemRecord& b) { return OwnerKeyOf(a) == OwnerKeyOf(b); }
