#include "items/owner_list.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/os/cp437.h"
#include "platform/os/dos_path.h"

namespace {

struct Column {
    std::string_view name;
    std::size_t limit;
    std::string ItemRecord::*field;  // nullptr for paykind
};

// In the order of the header row.
const std::array<Column, 8> kColumns{{
    {"callsign", kOwnerCallsignLength, &ItemRecord::OwnerCallsign},
    {"name", kOwnerNameLength, &ItemRecord::OwnerName},
    {"address", kOwnerAddressLength, &ItemRecord::OwnerAddress},
    {"telephone", kOwnerTelLength, &ItemRecord::OwnerTel},
    {"description", kDescriptionLength, &ItemRecord::Description},
    {"asking", kPriceLength, &ItemRecord::AskingPrice},
    {"lowest", kPriceLength, &ItemRecord::LowestPrice},
    {"paykind", 1, nullptr},
}};

struct Row {
    int number = 0;  // the file's row where it starts
    std::vector<std::string> fields;
    std::string fault;  // a quote out of place: the row cannot be read
};

// Splits the bytes into rows of fields. Quotes, commas and line ends are ASCII, so this works
// the same on UTF-8 and code page 437. Each line end outside quotes ends a row; CR LF, LF and a
// lone CR all count as one. Rows that are wholly empty are kept (with no fields), so the rows
// after them keep their numbers.
std::vector<Row> SplitRows(std::string_view bytes) {
    std::vector<Row> rows;
    int line = 1;
    std::size_t at = 0;
    while (at < bytes.size()) {
        Row row;
        row.number = line;
        std::string field;
        bool quoted = false;     // inside a quoted field
        bool wasQuoted = false;  // the field began with a quote and it was closed
        bool any = false;        // the row has a field at all
        for (;;) {
            if (at == bytes.size()) {
                if (quoted && row.fault.empty()) row.fault = "a quoted field is not closed";
                break;
            }
            const char c = bytes[at++];
            if (quoted) {
                if (c == '"') {
                    if (at < bytes.size() && bytes[at] == '"') {
                        field += '"';
                        ++at;
                    } else {
                        quoted = false;
                        wasQuoted = true;
                    }
                } else {
                    if (c == '\n' || (c == '\r' && (at == bytes.size() || bytes[at] != '\n'))) ++line;
                    field += c;
                }
                continue;
            }
            if (c == '\r' || c == '\n') {
                if (c == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
                ++line;
                break;
            }
            any = true;
            if (c == ',') {
                row.fields.push_back(std::move(field));
                field.clear();
                wasQuoted = false;
            } else if (c == '"' && field.empty() && !wasQuoted) {
                quoted = true;
            } else if ((c == '"' || wasQuoted) && row.fault.empty()) {
                row.fault = wasQuoted ? "text after a closing double quote"
                                      : "a double quote inside a field that does not start with one";
            } else {
                field += c;
            }
        }
        if (any || wasQuoted || !field.empty()) row.fields.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

// True when every byte sequence is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        char32_t ch = 0;
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF)
            extra = 1, ch = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF)
            extra = 2, ch = b & 0x0F;
        else if (b >= 0xF0 && b <= 0xF4)
            extra = 3, ch = b & 0x07;
        else
            return false;
        if (i + extra >= bytes.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            ch = (ch << 6) | (c & 0x3F);
        }
        if ((extra == 2 && ch < 0x800) || (extra == 3 && (ch < 0x10000 || ch > 0x10FFFF)) ||
            (ch >= 0xD800 && ch <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string_view WithoutByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return bytes;
}

bool HoldsControl(std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return true;
    }
    return false;
}

// The header's names, in any letter case, blanks around them allowed.
bool IsHeader(const Row& row) {
    if (!row.fault.empty() || row.fields.size() != kColumns.size()) return false;
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        std::string_view name = row.fields[i];
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name.size() != kColumns[i].name.size()) return false;
        for (std::size_t k = 0; k < name.size(); ++k) {
            char c = name[k];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != kColumns[i].name[k]) return false;
        }
    }
    return true;
}

// One data row into `record`; the problems found go onto `problems`.
void ReadRow(const Row& row, bool utf8, ItemRecord& record, std::vector<ListProblem>& problems) {
    if (!row.fault.empty()) {
        problems.push_back({row.number, {}, row.fault});
        return;
    }
    if (row.fields.size() != kColumns.size()) {
        problems.push_back(
            {row.number,
             {},
             std::to_string(row.fields.size()) + " fields, not " + std::to_string(kColumns.size())});
        return;
    }
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        const Column& column = kColumns[i];
        std::string text = row.fields[i];
        if (utf8) {
            const std::optional<std::string> converted = os::Utf8ToCp437(text);
            if (!converted) {
                problems.push_back(
                    {row.number, std::string(column.name), "holds a character that code page 437 lacks"});
                continue;
            }
            text = *converted;
        }
        // A line break would split the record file's line in two.
        if (HoldsControl(text)) {
            problems.push_back(
                {row.number, std::string(column.name), "holds a line break or control character"});
            continue;
        }
        if (column.field == nullptr) {
            if (text != "0" && text != "1" && text != "2") {
                problems.push_back({row.number, std::string(column.name), "must be 0, 1 or 2"});
                continue;
            }
            record.PayKind = static_cast<std::uint16_t>(text[0] - '0');
            continue;
        }
        if (text.size() > column.limit) {
            problems.push_back({row.number, std::string(column.name),
                                "longer than " + std::to_string(column.limit) + " characters"});
            continue;
        }
        record.*column.field = std::move(text);
    }
}

}  // namespace

OwnerList ReadOwnerList(std::string_view bytes) {
    bytes = WithoutByteOrderMark(bytes);
    const bool utf8 = IsUtf8(bytes);
    OwnerList list;
    const std::vector<Row> rows = SplitRows(bytes);
    if (rows.empty() || !IsHeader(rows.front())) {
        list.problems.push_back({1, {}, "the header must be " + std::string(kOwnerListHeader)});
        return list;
    }
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].fields.empty() && rows[i].fault.empty()) continue;  // an empty line
        ItemRecord record;
        const std::size_t before = list.problems.size();
        ReadRow(rows[i], utf8, record, list.problems);
        if (list.problems.size() == before) list.items.push_back(std::move(record));
    }
    if (list.items.empty() && list.problems.empty())
        list.problems.push_back({1, {}, "no item follows the header"});
    if (!list.problems.empty()) list.items.clear();
    return list;
}

std::string ListProblemText(const ListProblem& problem) {
    std::string text = "Row " + std::to_string(problem.row);
    if (!problem.field.empty()) text += ", " + problem.field;
    return text + ": " + problem.what;
}

std::optional<std::string> ReadListFile(std::string_view path) {
    const std::filesystem::path host(os::HostPath(path));
    std::error_code error;
    // A device or a FIFO named by mistake would never end.
    if (!std::filesystem::is_regular_file(host, error)) return std::nullopt;
    const auto size = std::filesystem::file_size(host, error);
    if (error || size > kLargestList) return std::nullopt;
    std::ifstream in(host, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}
