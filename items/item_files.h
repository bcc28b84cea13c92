// The record files of one item number in the item file directory: the item file written at
// registration (and rewritten by an edit), the sold file of a sale and the reclaim file. Which
// of them exist is the item's status; there is no other register.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/text_file.h"

// The item numbers of the register, stated once. Registration gives out none above
// kHighestItemNumber; the item list shows every number from 0 up to it, one row each; the start
// looks for the numbers in use from 1 to one past it, so a record file of 500 (which no till gives
// out) still counts as a number in use.
inline constexpr std::int16_t kHighestItemNumber = 499;
inline constexpr int kListedItemCount = kHighestItemNumber + 1;
inline constexpr int kHighestScanned = kHighestItemNumber + 1;

// The lock file of the item directory, which the tills working on it share.
inline constexpr std::string_view kItemLockName = "KESBO.LCK";

// Field lengths, the same as the input lines of the dialogs that fill the records.
inline constexpr std::size_t kOwnerNameLength = 128;
inline constexpr std::size_t kOwnerAddressLength = 255;
inline constexpr std::size_t kOwnerTelLength = 30;
inline constexpr std::size_t kOwnerCallsignLength = 7;
inline constexpr std::size_t kDescriptionLength = 255;
inline constexpr std::size_t kPriceLength = 6;
inline constexpr std::size_t kItemNumberLength = 5;
inline constexpr std::size_t kBuyerNameLength = 128;
inline constexpr std::size_t kBuyerTelLength = 30;
inline constexpr std::size_t kBuyerAddressLength = 255;

// The codes of ItemRecord::PayKind, in the order of the dialog's radio buttons.
enum class TPayKind : std::uint16_t { CashOrCheques = 0, CashOnly = 1, ChequesOnly = 2 };

struct ItemRecord {
    std::string OwnerName;
    std::string OwnerAddress;
    std::string OwnerTel;
    std::string OwnerCallsign;
    std::string Description;
    std::string AskingPrice;    // as typed
    std::string LowestPrice;    // as typed
    std::uint16_t PayKind = 0;  // a TPayKind code as read
};

struct SaleRecord {
    std::string ItemNumber;  // as typed by the operator
    std::string BuyerName;
    std::string BuyerTel;
    std::string BuyerAddress;
    std::string BuyingPrice;  // as typed
};

enum class ItemFileKind { Item, Sold, Reclaim };

// A file of the item file directory by its name (one the program names itself: the journal,
// the lock, a kept file), as a DOS path: FilePath + "\" + name.
std::string InItemDirectory(std::string_view filePath, std::string_view name);

// FilePath + "\ITEM" n ".INF", "\SOLD" n ".INF" or "\REC" n ".INF", with the number text as it
// stands. nullopt when the number holds "\", "/", ":" or a control character: a typed number
// must never name a file outside the item file directory, so such a number names no file at all.
// Nor does one holding "*" or "?", which DOS takes as a pattern, never as a name.
std::optional<std::string> ItemFileName(std::string_view filePath, ItemFileKind kind,
                                        std::string_view number);

// The file of that kind opened for reading, or created for writing (replacing any old one);
// false when it cannot be, and always for a number that names no file.
bool OpenItemFileForReading(os::TextFile& file, std::string_view filePath, ItemFileKind kind,
                            std::string_view number);
bool OpenItemFileForWriting(os::TextFile& file, std::string_view filePath, ItemFileKind kind,
                            std::string_view number);
// True when the file was there and is removed.
bool DeleteItemFile(std::string_view filePath, ItemFileKind kind, std::string_view number);

// Readers of an open file: lines 1 and 2 (the heading) are skipped, over-long lines cut to
// their field, missing lines read as empty. Line 10 of the item file is a whole number (a fatal
// error 106 when it is not; 0 when missing). ReadSaleRecord keeps record.ItemNumber.
void ReadItemRecord(os::TextFile& file, ItemRecord& record);
// The same without the fatal error, for programs that list a damaged file and go on: false when
// line 10 is not a whole number (lines 3 to 9 are read all the same, PayKind is 0).
bool TryReadItemRecord(os::TextFile& file, ItemRecord& record);
void ReadSaleRecord(os::TextFile& file, SaleRecord& record);

// Writers of a file open for writing; the caller closes it.
void WriteItemFile(os::TextFile& file, std::string_view rallyName, std::string_view number,
                   std::string_view timeText, const ItemRecord& record);
void WriteSoldFile(os::TextFile& file, std::string_view rallyName, const SaleRecord& record);
void WriteReclaimFile(os::TextFile& file, std::string_view timeText);

enum class ItemStatus { None, OnSale, Reclaimed, Sold };

// Sold wins over reclaimed, and either over the item file, which is never removed.
ItemStatus StatusOf(std::string_view filePath, std::string_view number);

// True when that record file of the typed number is there (any directory entry counts); false
// for a number that names no file.
bool RecordFileExists(std::string_view filePath, ItemFileKind kind, std::string_view number);

// True when the item file of the number exists (registered, whatever became of it since).
bool ItemFileExists(std::string_view filePath, std::string_view number);
