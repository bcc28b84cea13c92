// ReadOwnerList on any bytes: a list is taken whole or not at all, every problem names a row
// of the file, and every field taken fits its record line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "items/owner_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const OwnerList list = ReadOwnerList(bytes);
    if (list.problems.empty() == list.items.empty()) std::abort();
    for (const ListProblem& problem : list.problems)
        if (problem.row < 1 || ListProblemText(problem).empty()) std::abort();
    for (const ItemRecord& item : list.items) {
        if (item.OwnerCallsign.size() > kOwnerCallsignLength || item.OwnerName.size() > kOwnerNameLength ||
            item.OwnerAddress.size() > kOwnerAddressLength || item.OwnerTel.size() > kOwnerTelLength ||
            item.Description.size() > kDescriptionLength || item.AskingPrice.size() > kPriceLength ||
            item.LowestPrice.size() > kPriceLength || item.PayKind > 2)
            std::abort();
        for (const std::string* text :
             {&item.OwnerCallsign, &item.OwnerName, &item.OwnerAddress, &item.OwnerTel, &item.Description,
              &item.AskingPrice, &item.LowestPrice})
            for (const char c : *text)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    }
    return 0;
}
