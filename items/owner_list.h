// A prepared list of items: a CSV file (RFC 4180: commas, double quotes, quoted fields may hold
// commas, quotes and line breaks) with the header row
//   callsign,name,address,telephone,description,asking,lowest,paykind
// and one row per item, in UTF-8 or code page 437. The texts become code page 437, as every
// file of the register holds them. Each field is held to the limit of its input line in the
// intake dialogs and to what a record file line can carry; paykind is 0, 1 or 2 as the pay
// buttons. A list is taken whole or not at all, so every row is checked before any is used.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "items/item_files.h"

inline constexpr std::string_view kOwnerListHeader =
    "callsign,name,address,telephone,description,asking,lowest,paykind";

// One fault of the list: `row` counts the file's rows as a spreadsheet does (the header is row
// 1), `field` is the column's name from the header, empty when the row as a whole is wrong.
struct ListProblem {
    int row = 0;
    std::string field;
    std::string what;
};

struct OwnerList {
    std::vector<ItemRecord> items;      // in the order of the rows; empty when a problem was found
    std::vector<ListProblem> problems;  // every fault found, in row order
};

// Reads the bytes of a list file. A list without data rows is a problem too (row 1): a file
// that registers nothing should say why.
OwnerList ReadOwnerList(std::string_view bytes);

// "Row 7, asking: longer than 6 characters"; "Row 3: 7 fields, not 8".
std::string ListProblemText(const ListProblem& problem);

// The bytes of the list file (a DOS path as typed, or a host path); nullopt when it is no
// regular file that can be read, or is larger than any list (kLargestList bytes).
inline constexpr std::size_t kLargestList = 4 * 1024 * 1024;
std::optional<std::string> ReadListFile(std::string_view path);
