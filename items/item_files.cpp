/*
 * Names, reads, writes and deletes the small text files that hold an item, its sale and its
 * reclaim. A file name is built from directory, kind and item number, and a number that could not
 * be part of a plain file name is refused before the disk is touched. The readers and writers
 * share a fixed order of lines, so a change to one needs the same change in the other. The state
 * of an item is not stored anywhere: it follows from which of its files exist.
 */
#include "items/item_files.h"

#include "common/file_helpers.h"
#include "platform/os/fatal.h"

namespace {

constexpr int kInvalidNumber = 106;

// The backslash is part of the prefix, so the directory is expected without one at its end.
std::string_view Prefix(ItemFileKind kind) {
    switch (kind) {
        case ItemFileKind::Item: return "\\ITEM";
        case ItemFileKind::Sold: return "\\SOLD";
        case ItemFileKind::Reclaim: return "\\REC";
    }
    // Reached only for a value outside the three kinds, which is then treated as an item.
    return "\\ITEM";
}

// A character that would lead the name into another directory or device, or is no part of a
// name at all. "*" and "?" are patterns on DOS, which match names but never are one: a name
// holding them would find files of other numbers (ITEM1*.INF finds ITEM12.INF) and make a file
// no DOS program could open.
bool NamesNoFile(char c) {
    // Where char is signed, bytes from 128 up would be negative and count as control characters;
    // the cast keeps them allowed.
    const auto byte = static_cast<unsigned char>(c);
    return c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || byte < 32 || byte == 127;
}

void SkipLine(os::TextFile& file) {
    std::string ignored;
    file.ReadLine(ignored, 255);
}

// A line holding a whole number: blanks and line ends before it are skipped; 0 at the end of
// the file; nullopt for anything that is not a whole number (a damaged file).
std::optional<long> ReadWholeNumber(os::TextFile& file) {
    const auto token = file.ReadToken();
    if (!token) return 0;
    return os::ParseWholeNumber(*token);
}

// The lead counts towards the 255 characters: after the 17 of "Bring and Buy at ", 238 are left
// for the rally name.
std::string Heading(std::string_view lead, std::string_view text) {
    std::string line(lead);
    line += text;
    return CutText(line, 255);
}

}  // namespace

std::string InItemDirectory(std::string_view filePath, std::string_view name) {
    std::string path(filePath);
    path += '\\';
    path += name;
    return path;
}

// Directory "C:\BB", kind Item and number "12" give "C:\BB\ITEM12.INF". Only the number is
// checked, since the directory rightly holds colons and backslashes.
std::optional<std::string> ItemFileName(std::string_view filePath, ItemFileKind kind,
                                        std::string_view number) {
    for (char c : number) {
        if (NamesNoFile(c)) return std::nullopt;
    }
    std::string name(filePath);
    name += Prefix(kind);
    name += number;
    name += ".INF";
    return name;
}

bool OpenItemFileForReading(os::TextFile& file, std::string_view filePath, ItemFileKind kind,
                            std::string_view number) {
    const auto name = ItemFileName(filePath, kind, number);
    // A refused number gives false just like a failed open, so the caller cannot tell them apart.
    // Writing, deleting and the test for existence work the same way.
    return name && OpenForReading(file, *name);
}

bool OpenItemFileForWriting(os::TextFile& file, std::string_view filePath, ItemFileKind kind,
                            std::string_view number) {
    const auto name = ItemFileName(filePath, kind, number);
    return name && OpenForWriting(file, *name);
}

bool DeleteItemFile(std::string_view filePath, ItemFileKind kind, std::string_view number) {
    const auto name = ItemFileName(filePath, kind, number);
    return name && DeleteFile(*name);
}

// For callers that cannot go on with a damaged record; TryReadItemRecord leaves that decision to
// the caller.
void ReadItemRecord(os::TextFile& file, ItemRecord& record) {
    if (!TryReadItemRecord(file, record)) os::FatalFileError(kInvalidNumber, file.Name());
}

// Reads in the order WriteItemFile writes. On false the text fields have already been overwritten
// and PayKind is 0, so the record is not left as it was.
bool TryReadItemRecord(os::TextFile& file, ItemRecord& record) {
    // The two heading lines carry nothing that goes into the record.
    SkipLine(file);
    SkipLine(file);
    file.ReadLine(record.OwnerName, kOwnerNameLength);
    file.ReadLine(record.OwnerAddress, kOwnerAddressLength);
    file.ReadLine(record.OwnerTel, kOwnerTelLength);
    file.ReadLine(record.OwnerCallsign, kOwnerCallsignLength);
    file.ReadLine(record.Description, kDescriptionLength);
    file.ReadLine(record.AskingPrice, kPriceLength);
    file.ReadLine(record.LowestPrice, kPriceLength);
    // A file that ends before the pay kind counts as good and gives 0; only a token that is no
    // whole number makes the read fail.
    const auto payKind = ReadWholeNumber(file);
    record.PayKind = static_cast<std::uint16_t>(payKind.value_or(0));  // 0: TPayKind::CashOrCheques
    return payKind.has_value();
}

// Leaves ItemNumber untouched, as the number stands only in the skipped heading; the caller has to
// set it.
void ReadSaleRecord(os::TextFile& file, SaleRecord& record) {
    SkipLine(file);
    SkipLine(file);
    file.ReadLine(record.BuyerName, kBuyerNameLength);
    file.ReadLine(record.BuyerTel, kBuyerTelLength);
    file.ReadLine(record.BuyerAddress, kBuyerAddressLength);
    file.ReadLine(record.BuyingPrice, kPriceLength);
}

void WriteItemFile(os::TextFile& file, std::string_view rallyName, std::string_view number,
                   std::string_view timeText, const ItemRecord& record) {
    file.WriteLine(Heading("Bring and Buy at ", rallyName));
    // Number "12" at "10:30" gives "ITEM NUMBER12 Time:10:30", with no blank before the number.
    file.WriteLine(Heading("ITEM NUMBER", std::string(number) + " Time:" + std::string(timeText)));
    file.WriteLine(record.OwnerName);
    file.WriteLine(record.OwnerAddress);
    file.WriteLine(record.OwnerTel);
    file.WriteLine(record.OwnerCallsign);
    file.WriteLine(record.Description);
    file.WriteLine(record.AskingPrice);
    file.WriteLine(record.LowestPrice);
    file.WriteLine(std::to_string(record.PayKind));
}

void WriteSoldFile(os::TextFile& file, std::string_view rallyName, const SaleRecord& record) {
    file.WriteLine(Heading("Bring and Buy at ", rallyName));
    file.WriteLine(Heading("ITEM NUMBER", record.ItemNumber));
    file.WriteLine(record.BuyerName);
    file.WriteLine(record.BuyerTel);
    file.WriteLine(record.BuyerAddress);
    file.WriteLine(record.BuyingPrice);
}

// The file has this one line only; that it exists is what marks the item as reclaimed.
void WriteReclaimFile(os::TextFile& file, std::string_view timeText) {
    file.WriteLine(Heading("Reclaimed at ", timeText));
}

bool RecordFileExists(std::string_view filePath, ItemFileKind kind, std::string_view number) {
    const auto name = ItemFileName(filePath, kind, number);
    return name && FileExists(*name);
}

// The order decides when several files exist: an item whose ITEM file is still there counts as
// sold once it has a SOLD file, and sold wins over reclaimed. A number that is refused as a file
// name fails all three tests and gives None.
ItemStatus StatusOf(std::string_view filePath, std::string_view number) {
    if (RecordFileExists(filePath, ItemFileKind::Sold, number)) return ItemStatus::Sold;
    if (RecordFileExists(filePath, ItemFileKind::Reclaim, number)) return ItemStatus::Reclaimed;
    if (RecordFileExists(filePath, ItemFileKind::Item, number)) return ItemStatus::OnSale;
    return ItemStatus::None;
}

// Says only that the ITEM file is there, which can also be so for a sold or reclaimed item;
// StatusOf tells these apart.
bool ItemFileExists(std::string_view filePath, std::string_view number) {
    return RecordFileExists(filePath, ItemFileKind::Item, number);
}
