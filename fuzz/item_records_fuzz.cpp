// The readers of the item and sold files on any file contents: what they take is cut to its
// field, and a line 10 that is no whole number is the fatal error for ReadItemRecord and a plain
// false for TryReadItemRecord, never anything else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_files.h"
#include "items/item_files.h"

namespace {

void CheckFields(const ItemRecord& r) {
    if (r.OwnerName.size() > kOwnerNameLength || r.OwnerAddress.size() > kOwnerAddressLength ||
        r.OwnerTel.size() > kOwnerTelLength || r.OwnerCallsign.size() > kOwnerCallsignLength ||
        r.Description.size() > kDescriptionLength || r.AskingPrice.size() > kPriceLength ||
        r.LowestPrice.size() > kPriceLength)
        std::abort();
}

bool Open(os::TextFile& file, ItemFileKind kind) {
    return OpenItemFileForReading(file, fuzz::InputDirectory(), kind, "1");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::PutFile("ITEM1.INF", data, size);
    fuzz::PutFile("SOLD1.INF", data, size);

    os::TextFile file;
    if (!Open(file, ItemFileKind::Item)) std::abort();
    ItemRecord tried;
    const bool whole = TryReadItemRecord(file, tried);
    file.Close();
    CheckFields(tried);

    if (!Open(file, ItemFileKind::Item)) std::abort();
    ItemRecord read;
    const bool fatal = fuzz::EndsWithFatalError([&] { ReadItemRecord(file, read); });
    file.Close();
    if (fatal == whole) std::abort();  // the two readers disagree about line 10
    CheckFields(read);

    if (!Open(file, ItemFileKind::Sold)) std::abort();
    SaleRecord sale;
    sale.ItemNumber = "1";
    ReadSaleRecord(file, sale);
    file.Close();
    if (sale.ItemNumber != "1" || sale.BuyerName.size() > kBuyerNameLength ||
        sale.BuyerTel.size() > kBuyerTelLength || sale.BuyerAddress.size() > kBuyerAddressLength ||
        sale.BuyingPrice.size() > kPriceLength)
        std::abort();
    return 0;
}
