/*
 * Keeps the list of owners paid at the desk: turns each payment into a line of quoted key=value
 * pairs and back, and adds or takes away a mark. Both changes take the same path: a TillSession is
 * opened and its gate checked, the list is read while that session stands, changed in memory, and
 * rewritten whole through a staging file and a journal entry. Lines that cannot be parsed travel
 * along in `kept`, so a rewrite does not lose them. A change that finds nothing to do returns
 * before WriteList.
 */
#include "items/owner_payments.h"

#include "common/file_helpers.h"
#include "items/item_files.h"
#include "items/item_operations.h"
#include "items/journal.h"
#include "items/staged_record.h"
#include "items/till_session.h"
#include "platform/os/text_file.h"

namespace {

// The blank goes in front of each pair but the first, so a line never ends in one;
// ParsePaymentLine refuses a line that does.
void AddField(std::string& line, std::string_view key, std::string_view value) {
    if (!line.empty()) line += ' ';
    line += key;
    line += '=';
    line += JournalQuoted(value);
}

// Both callers come here only when the gate is not Go, so the Recorded at the end never reaches
// them as a false success.
PaidResult FromGate(SessionGate gate) {
    switch (gate) {
        case SessionGate::Busy: return PaidResult::ItemFilesBusy;
        case SessionGate::NoLocks: return PaidResult::ItemFilesNoLocks;
        case SessionGate::Refused: return PaidResult::ItemFilesRefused;
        case SessionGate::NoJournal: return PaidResult::CannotCreate;
        case SessionGate::Go: break;
    }
    return PaidResult::Recorded;
}

// The list rewritten whole through the journal, as every record file is.
PaidResult WriteList(TillSession& session, const PaidList& list) {
    if (!session.Ready()) return PaidResult::CannotCreate;
    const std::string target = InItemDirectory(session.FilePath(), kPaidFileName);
    const std::string staging = session.Staging();
    // Looked up before the new list is put in place: afterwards the target would exist either way,
    // and the entry could not tell a first list from a replaced one.
    const bool replaces = os::IdentityOf(target).has_value();
    const auto write = [&](os::TextFile& file) {
        for (const std::string& line : list.kept) file.WriteLine(line);
        for (const OwnerPayment& payment : list.payments) file.WriteLine(PaymentLine(payment));
    };
    os::TextFile writer;
    if (!OpenRecord(writer, staging, target, write)) return PaidResult::CannotCreate;
    // Begin comes before CloseRecord and Done after it, so the journal holds an open entry for as
    // long as the record is being finished. When OpenRecord fails, no entry has been begun yet.
    JournalEntry entry = session.Entry(JournalOperation::OwnerPaid, "", target);
    entry.replaces = replaces;
    session.Begin(entry);
    CloseRecord(writer, staging);
    session.Done(entry);
    return PaidResult::Recorded;
}

}  // namespace

// Every field is written, even an empty one, so a line made here has the three keys that
// ParsePaymentLine insists on.
std::string PaymentLine(const OwnerPayment& payment) {
    std::string line;
    AddField(line, "callsign", payment.callsign);
    AddField(line, "name", payment.name);
    AddField(line, "paid", payment.paid);
    AddField(line, "date", payment.date);
    AddField(line, "time", payment.time);
    AddField(line, "till", payment.till);
    return line;
}

// Walks the line with the one index `at`, which TakeJournalQuoted moves past each value. For
// callsign="G3ABC" name="Ann Lee" the first '=' is at 8, the value fills 9 to 15, `at` is then 16
// on the blank, and the next key starts at 17. Keys may come in any order, and a repeated key
// keeps its last value.
std::optional<OwnerPayment> ParsePaymentLine(std::string_view line) {
    OwnerPayment payment;
    bool hasCallsign = false;
    bool hasName = false;
    bool hasPaid = false;
    std::size_t at = 0;
    while (at < line.size()) {
        // The test steps over the blank as it checks it, so `at` stands on the key afterwards.
        if (at > 0 && line[at++] != ' ') return std::nullopt;
        const std::size_t equals = line.find('=', at);
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(at, equals - at);
        at = equals + 1;
        auto value = TakeJournalQuoted(line, at);
        if (!value) return std::nullopt;
        if (key == "callsign") {
            payment.callsign = std::move(*value);
            hasCallsign = true;
        } else if (key == "name") {
            payment.name = std::move(*value);
            hasName = true;
        } else if (key == "paid") {
            payment.paid = std::move(*value);
            hasPaid = true;
        } else if (key == "date") {
            payment.date = std::move(*value);
        } else if (key == "time") {
            payment.time = std::move(*value);
        } else if (key == "till") {
            payment.till = std::move(*value);
        }
        // Keys of later versions are passed over.
    }
    // The flags tell a missing key from an empty value: callsign="" is accepted, a line without
    // callsign is not. Date, time and till may be missing and stay empty.
    if (!hasCallsign || !hasName || !hasPaid) return std::nullopt;
    return payment;
}

PaidList ReadPaidList(std::string_view filePath) {
    PaidList list;
    os::TextFile file;
    const std::string name = InItemDirectory(filePath, kPaidFileName);
    if (!FileExists(name) || !OpenForReading(file, name)) return list;
    std::string line;
    for (int number = 1; file.ReadLine(line, std::string::npos); ++number) {
        if (auto payment = ParsePaymentLine(line)) {
            list.payments.push_back(std::move(*payment));
        } else {
            // The number counts the good lines too, so it is the line's place in the file as read,
            // not after a rewrite.
            list.unreadable.push_back(number);
            list.kept.push_back(line);
        }
    }
    file.Close();
    return list;
}

// The pointer leads into `list.payments`: it holds only while the list lives and its payments are
// not added to or erased.
const OwnerPayment* FindPayment(const PaidList& list, const OwnerKey& owner) {
    for (const OwnerPayment& payment : list.payments) {
        if (payment.Key() == owner) return &payment;
    }
    return nullptr;
}

PaidResult MarkPaidAtTill(TillState& till, const TConfig& config, const OwnerGroup& owner,
                          std::string_view amount) {
    TillSession session(till, config.FilePath);
    if (session.Gate() != SessionGate::Go) return FromGate(session.Gate());
    // Read under the lock: a mark made at another till a moment ago is on the list.
    PaidList list = ReadPaidList(config.FilePath);
    if (FindPayment(list, KeyOf(owner))) return PaidResult::AlreadyPaid;
    // Callsign and name are stored as the group has them; folding happens only when Key() is
    // compared.
    list.payments.push_back(
        {owner.callsign, owner.name, std::string(amount), JournalDate(), JournalTime(), till.Name()});
    return WriteList(session, list);
}

PaidResult TakeBackPaidAtTill(TillState& till, const TConfig& config, const OwnerKey& owner) {
    TillSession session(till, config.FilePath);
    if (session.Gate() != SessionGate::Go) return FromGate(session.Gate());
    PaidList list = ReadPaidList(config.FilePath);
    const auto before = list.payments.size();
    // Drops every payment with this key, should the list hold more than one. The size tells
    // whether any went; if not, the file is left as it is.
    std::erase_if(list.payments, [&](const OwnerPayment& payment) { return payment.Key() == owner; });
    if (list.payments.size() == before) return PaidResult::NotPaid;
    return WriteList(session, list);
}

std::string PaidMessage(PaidResult result) {
    switch (result) {
        case PaidResult::Recorded: return {};
        case PaidResult::AlreadyPaid: return "This owner is marked paid already";
        case PaidResult::NotPaid: return "This owner is not marked paid";
        case PaidResult::CannotCreate: return "Cannot create " + std::string(kPaidFileName);
        case PaidResult::ItemFilesBusy:
        case PaidResult::ItemFilesNoLocks:
        case PaidResult::ItemFilesRefused: break;
    }
    // A refused lock is told in the words every operation of the tills uses.
    return ReclaimMessage(result == PaidResult::ItemFilesBusy      ? ReclaimResult::ItemFilesBusy
                          : result == PaidResult::ItemFilesNoLocks ? ReclaimResult::ItemFilesNoLocks
                                                                   : ReclaimResult::ItemFilesRefused);
}
