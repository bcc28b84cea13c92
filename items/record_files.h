// The record files of the item file directory found by their names, for the work on the whole
// register at once: the tills' look at what other tills wrote, the ledger's list of every item
// number that has a file, the owners' statements, and the wiper, which moves every such file
// into an archive.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "items/item_files.h"

// A typed item number is at most this long, so no record file has a longer number part.
inline constexpr std::size_t kLongestNumberText = kItemNumberLength;

struct RecordFileName {
    ItemFileKind kind = ItemFileKind::Item;
    std::string number;  // the number part as it stands in the name, code page 437
    std::string entry;   // the entry's name on the disk, exactly
};

// "ITEM" / "SOLD" / "REC" + a number part of 1 to 5 characters + ".INF", letter case ignored as
// on DOS. The number part may be anything a typed number can be (the reclaim file is written for
// whatever number the operator types); nullopt for any other name.
std::optional<RecordFileName> ParseRecordFileName(std::string_view entry);

// True for the form the program gives the numbers it makes itself: decimal digits, no leading
// zero (except "0" itself), no sign or blank.
bool IsPlainNumber(std::string_view text);

// Every entry of the item file directory (a DOS path, as FilePath holds it) whose name is a
// record file name, directories excepted, sorted by name. nullopt when the directory cannot be
// read (it does not exist, or is no directory).
std::optional<std::vector<RecordFileName>> ListRecordFiles(std::string_view filePath);

// The files kept by the corrections (items/corrections.h): a voided sale file as "VOID" + number
// + "." + k, an undone reclaim file as "UNREC" + number + "." + k, k the first of 1 .. 999 free
// in the directory ("VOID7.1", "UNREC7.2"). Neither begins like a record file nor ends in ".INF".
inline constexpr std::string_view kVoidedPrefix = "VOID";
inline constexpr std::string_view kUndonePrefix = "UNREC";
inline constexpr int kMostKeptCopies = 999;
// True for a name of that form, letter case ignored: the programs that take the register as a
// whole (WIPER's plan, LEDGR's own files) count it as one of the register's.
bool IsKeptFileName(std::string_view name);

// Every entry of the item file directory that keeps a voided sale or an undone reclaim file
// (items/corrections.h), directories excepted, sorted by name; empty when it cannot be read.
std::vector<std::string> ListKeptFiles(std::string_view filePath);

// The item numbers (plain decimal) that have a record file in the directory, in increasing
// order; nullopt when the directory cannot be read.
std::optional<std::vector<std::string>> RecordNumbers(std::string_view filePath);
