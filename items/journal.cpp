/*
 * Turns journal entries into single text lines and back, and keeps those lines in the journal
 * file. JournalLine and ParseJournalLine are a pair: what one writes the other must accept, so a
 * change to the format has to be made in both. An operation calls Open, then Begin, which appends
 * its line and remembers the offset, and later Mark, which overwrites the state character at that
 * offset. ReadFrom and ReadJournal both pass the file's bytes through ParseJournal, but only
 * ReadFrom changes the file, cutting off an unfinished last line.
 */
#include "items/journal.h"

#include <cstdio>

#include "common/file_helpers.h"
#include "items/item_files.h"
#include "platform/os/clock.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The blank goes in front of the key, not after the value; ParseJournalLine expects one before
// each field and refuses the line otherwise.
void AddField(std::string& line, std::string_view key, std::string_view value) {
    line += ' ';
    line += key;
    line += '=';
    line += JournalQuoted(value);
}

// Both totals share one key, as in before="12.50","3.00". An entry without accounts gets no field,
// which is read back as nullopt.
void AddAccounts(std::string& line, std::string_view key, const std::optional<AccountsLines>& lines) {
    if (!lines) return;
    AddField(line, key, lines->commissions);
    line += ',';
    line += JournalQuoted(lines->charges);
}

// Searches through OperationWord, so the words are spelled in one place. An operation left out of
// this list could be written, but its lines would be refused on reading.
std::optional<JournalOperation> OperationOf(std::string_view word) {
    for (auto op : {JournalOperation::NewItem, JournalOperation::ItemSold, JournalOperation::ItemReclaimed,
                    JournalOperation::EditItem, JournalOperation::ResetAccounts, JournalOperation::OwnerPaid,
                    JournalOperation::VoidSale, JournalOperation::UndoReclaim}) {
        if (OperationWord(op) == word) return op;
    }
    return std::nullopt;
}

// These are the characters of JournalState. ParseJournalLine casts the first character to that
// type on the strength of this test, so a new state has to be added here too.
bool IsState(char c) { return c == '-' || c == '+' || c == '>' || c == '<' || c == ')' || c == '('; }

// A '9' in the shape stands for one digit and other characters must match exactly: "14:05:00" fits
// "99:99:99", "14:5:00" fails on its length. The form alone is compared, not the ranges.
bool Digits(std::string_view text, std::string_view shape) {
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == '9' ? !digit : text[i] != shape[i]) return false;
    }
    return true;
}

// Pads to two digits, 5 becoming "05", because the parser finds the date and time by fixed
// positions.
std::string TwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

std::string JournalQuoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // A line end or a control character would break the line; none comes from a typed field.
        const auto byte = static_cast<unsigned char>(c);
        // The byte is compared unsigned, so that characters from 128 up, which may be negative as
        // char, are kept and not turned into '?'.
        if (byte < 32 || byte == 127) c = '?';
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Undoes JournalQuoted's doubling: "a""b" in quotes gives a"b, with `at` left just after the
// closing quote. After a failure `at` may stand in the middle of the value, so the caller has to
// give up the line.
std::optional<std::string> TakeJournalQuoted(std::string_view line, std::size_t& at) {
    if (at >= line.size() || line[at] != '"') return std::nullopt;
    std::string value;
    for (++at; at < line.size(); ++at) {
        const auto byte = static_cast<unsigned char>(line[at]);
        if (byte < 32 || byte == 127) return std::nullopt;  // never written: the line is damaged
        if (line[at] != '"') {
            value += line[at];
            continue;
        }
        // Two quotes together are one quote of the value; a quote followed by anything else, or by
        // the end of the line, closes it.
        if (at + 1 < line.size() && line[at + 1] == '"') {
            value += '"';
            ++at;
            continue;
        }
        ++at;
        return value;
    }
    return std::nullopt;
}

std::string_view OperationWord(JournalOperation operation) {
    switch (operation) {
        case JournalOperation::NewItem: return "NEW";
        case JournalOperation::ItemSold: return "SOLD";
        case JournalOperation::ItemReclaimed: return "RECLAIM";
        case JournalOperation::EditItem: return "EDIT";
        case JournalOperation::ResetAccounts: return "RESET";
        case JournalOperation::OwnerPaid: return "PAID";
        case JournalOperation::VoidSale: return "VOID";
        case JournalOperation::UndoReclaim: return "UNDO";
    }
    return "NEW";
}

std::string JournalLine(const JournalEntry& entry) {
    std::string line(1, static_cast<char>(entry.state));
    line += ' ' + entry.date + ' ' + entry.time + ' ';
    line += OperationWord(entry.operation);
    AddField(line, "till", entry.till);
    // A reset concerns no record file, so its line goes from the till straight to the accounts.
    // ParseJournalLine makes the matching exception when it asks for a file.
    if (entry.operation != JournalOperation::ResetAccounts) {
        AddField(line, "item", entry.item);
        AddField(line, "file", entry.file);
        AddField(line, "stage", entry.stage);
        // Written only when true; a line without the key reads back as false, the entry's default.
        if (entry.replaces) AddField(line, "replaces", "yes");
        if (!entry.kept.empty()) AddField(line, "kept", entry.kept);
        if (!entry.price.empty()) AddField(line, "price", entry.price);
    }
    AddAccounts(line, "before", entry.before);
    AddAccounts(line, "after", entry.after);
    return line;
}

std::optional<JournalEntry> ParseJournalLine(std::string_view line, std::string* why) {
    const auto refuse = [why](const char* reason) -> std::optional<JournalEntry> {
        if (why) *why = reason;
        return std::nullopt;
    };
    // "S YYYY-MM-DD HH:MM:SS OP"
    if (line.empty() || !IsState(line[0])) return refuse("it does not begin with a state mark");
    // The date fills positions 2 to 11, the time 13 to 20, and the operation begins at 22, so 23
    // characters is the least that leaves room for one. The test also keeps the fixed substr calls
    // below within the line.
    if (line.size() < 23 || line[1] != ' ' || line[12] != ' ' || line[21] != ' ')
        return refuse("it has no date and time where they belong");
    JournalEntry entry;
    entry.state = static_cast<JournalState>(line[0]);
    entry.date = std::string(line.substr(2, 10));
    entry.time = std::string(line.substr(13, 8));
    if (!Digits(entry.date, "9999-99-99") || !Digits(entry.time, "99:99:99"))
        return refuse("its date or time is not a date or a time");
    std::size_t at = 22;
    // With no blank after the word this is npos: the word runs to the end of the line, the field
    // loop is skipped, and the line is refused for naming no till.
    const std::size_t wordEnd = line.find(' ', at);
    const auto operation = OperationOf(line.substr(at, wordEnd - at));
    if (!operation) return refuse("its operation is none this program knows");
    entry.operation = *operation;
    at = wordEnd;
    bool hasTill = false;
    while (at != std::string_view::npos && at < line.size()) {
        if (line[at] != ' ') return refuse("a value is not followed by a blank");
        const std::size_t equals = line.find('=', ++at);
        if (equals == std::string_view::npos) return refuse("a field has no \"=\"");
        const std::string_view key = line.substr(at, equals - at);
        at = equals + 1;
        std::vector<std::string> values;
        // Gathers values for as long as a comma follows directly; how many are allowed depends on
        // the key and is checked afterwards.
        for (;;) {
            auto value = TakeJournalQuoted(line, at);
            if (!value) return refuse("a value is not quoted whole");
            values.push_back(std::move(*value));
            if (at < line.size() && line[at] == ',') {
                ++at;
                continue;
            }
            break;
        }
        if (key == "before" || key == "after") {
            if (values.size() != 2) return refuse("the accounts before or after are not two values");
            (key == "before" ? entry.before : entry.after) = AccountsLines{values[0], values[1]};
            continue;
        }
        // Comes before the key is looked at, so an unknown key is passed over only when it holds a
        // single value.
        if (values.size() != 1) return refuse("a field holds more than one value");
        if (key == "till") {
            entry.till = values[0];
            hasTill = true;
        } else if (key == "item") {
            entry.item = values[0];
        } else if (key == "file") {
            entry.file = values[0];
        } else if (key == "stage") {
            entry.stage = values[0];
        } else if (key == "replaces") {
            entry.replaces = values[0] == "yes";
        } else if (key == "kept") {
            entry.kept = values[0];
        } else if (key == "price") {
            entry.price = values[0];
        }
        // Keys of later versions are passed over.
    }
    if (!hasTill) return refuse("it names no till");
    if (entry.before.has_value() != entry.after.has_value())
        return refuse("it has the accounts before without those after, or after without before");
    if (entry.operation != JournalOperation::ResetAccounts && entry.file.empty())
        return refuse("it names no record file");
    if ((entry.operation == JournalOperation::VoidSale || entry.operation == JournalOperation::UndoReclaim) &&
        entry.kept.empty())
        return refuse("it does not say where the record file is kept");
    return entry;
}

JournalLines ParseJournal(std::string_view bytes, std::int64_t offset, int firstLine) {
    JournalLines lines;
    lines.end = offset;
    lines.lastLine = firstLine - 1;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = bytes.find(kLineEnd, at);
        if (end == std::string_view::npos) break;
        // Unreadable lines are counted too, so the numbers reported match the lines of the file.
        const int number = ++lines.lastLine;
        std::string why;
        auto entry = ParseJournalLine(bytes.substr(at, end - at), &why);
        if (entry) {
            entry->offset = offset + static_cast<std::int64_t>(at);
            entry->lineNumber = number;
            lines.entries.push_back(std::move(*entry));
        } else {
            lines.unreadable.push_back(number);
            lines.why.push_back(std::move(why));
        }
        at = end + kLineEnd.size();
        lines.end = offset + static_cast<std::int64_t>(at);
    }
    // With "abc", CR LF and "de" read from offset 0, `end` is 5 and the two bytes left over set
    // this flag.
    lines.cutOff = at < bytes.size();
    return lines;
}

bool Journal::Open(std::string_view filePath) { return file_.Open(InItemDirectory(filePath, kJournalName)); }

JournalLines Journal::ReadFrom(std::int64_t offset, int firstLine) {
    const std::string bytes = file_.ReadFrom(offset);
    JournalLines lines = ParseJournal(bytes, offset, firstLine);
    // Bytes past the last whole line are removed from the file, so this read can write and belongs
    // under the tills' lock.
    if (lines.end < offset + static_cast<std::int64_t>(bytes.size())) file_.Truncate(lines.end);
    return lines;
}

void Journal::Begin(JournalEntry& entry) {
    entry.state = JournalState::Begun;
    // A piece of a line left by a crash would join this one: it goes first.
    const std::int64_t size = file_.Size();
    if (size > 0) {
        // Only the last two bytes are read at first; the whole file is read just when they are not
        // CR LF. A file of one byte is read from 0, cannot match, and is cut to nothing.
        const std::int64_t tail = size >= 2 ? size - 2 : 0;
        if (file_.ReadFrom(tail) != kLineEnd) {
            const std::string bytes = file_.ReadFrom(0);
            const std::size_t last = bytes.rfind(kLineEnd);
            file_.Truncate(last == std::string::npos ? 0 : static_cast<std::int64_t>(last + 2));
        }
    }
    // Taken after the cut and before the append, so it is where the new line will begin.
    entry.offset = file_.Size();
    file_.Append(JournalLine(entry) + std::string(kLineEnd));
}

void Journal::Mark(JournalEntry& entry, JournalState state) {
    entry.state = state;
    // One byte replaces one byte, so the offsets of later lines stay valid. The entry must have
    // its offset from Begin or ParseJournal; one straight from ParseJournalLine still holds -1.
    file_.WriteAt(entry.offset, std::string(1, static_cast<char>(state)));
}

std::optional<JournalLines> ReadJournal(std::string_view filePath) {
    const std::string name = InItemDirectory(filePath, kJournalName);
    // Opening can create the file, so a missing journal is ruled out first and a mere look leaves
    // none behind.
    if (!PlainFileExists(name)) return std::nullopt;
    os::JournalFile file;
    if (!file.Open(name)) return std::nullopt;
    return ParseJournal(file.ReadFrom(0));
}

std::string JournalDate() {
    const os::LocalTime now = os::Now();
    return std::to_string(now.year) + "-" + TwoDigits(now.month) + "-" + TwoDigits(now.day);
}

std::string JournalTime() {
    const os::LocalTime now = os::Now();
    return TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
}
