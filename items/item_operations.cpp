#include "items/item_operations.h"

#include <unistd.h>

#include <cctype>
#include <map>
#include <random>

#include "accounts/accounts_file.h"
#include "accounts/amounts.h"
#include "common/date_time.h"
#include "common/file_helpers.h"
#include "items/till_presence.h"
#include "platform/os/dos_path.h"
#include "platform/os/fatal.h"
#include "platform/os/file_lock.h"

namespace {

// Joined texts never grow past the program's text length.
std::string Join(std::string_view a, std::string_view b) {
    std::string s(a);
    s += b;
    return CutText(s);
}

// A SoldFile left from an earlier use of the number would make the new item show as sold.
// Failing to remove an entry that is there is a file error like any other.
void DeleteOldSoldFile(std::string_view filePath, std::string_view number) {
    const auto soldName = ItemFileName(filePath, ItemFileKind::Sold, number);
    if (!soldName || !FileExists(*soldName)) return;
    int error = 0;
    if (!os::RemoveFile(*soldName, error)) os::FatalFileError(error != 0 ? error : 5, *soldName);
}

RegisterResult FromAccounts(AccountsResult result) {
    switch (result) {
        case AccountsResult::CannotOpen: return RegisterResult::CannotFindAccounts;
        case AccountsResult::CannotCreate: return RegisterResult::CannotCreateAccounts;
        case AccountsResult::Busy: return RegisterResult::AccountsBusy;
        case AccountsResult::NoLocks: return RegisterResult::AccountsNoLocks;
        case AccountsResult::Refused: return RegisterResult::AccountsRefused;
        case AccountsResult::CommissionsUnreadable: return RegisterResult::CommissionsUnreadable;
        case AccountsResult::ChargesUnreadable: return RegisterResult::ChargesUnreadable;
        case AccountsResult::TooLarge: return RegisterResult::ChargeTooLarge;
        case AccountsResult::Ok: break;
    }
    return RegisterResult::Registered;
}

SaleResult SaleFromAccounts(AccountsResult result) {
    switch (result) {
        case AccountsResult::CannotOpen: return SaleResult::CannotOpenAccounts;
        case AccountsResult::CannotCreate: return SaleResult::CannotCreateAccounts;
        case AccountsResult::Busy: return SaleResult::AccountsBusy;
        case AccountsResult::NoLocks: return SaleResult::AccountsNoLocks;
        case AccountsResult::Refused: return SaleResult::AccountsRefused;
        // Line 2 is copied through as it stands, so only line 1 can stop a sale.
        case AccountsResult::CommissionsUnreadable:
        case AccountsResult::ChargesUnreadable: return SaleResult::CommissionsUnreadable;
        case AccountsResult::TooLarge: return SaleResult::PriceTooLarge;
        case AccountsResult::Ok: break;
    }
    return SaleResult::Recorded;
}

// A charge typed as a number too large for any amount would count as 0 (ParseAmount).
AccountsResult AddChargeOf(const TConfig& config) {
    if (IsNumberTooLarge(config.ChargePerItem)) return AccountsResult::TooLarge;
    return AddCharge(ParseAmount(config.ChargePerItem));
}

SaleResult AddCommissionOf(const TConfig& config, const SaleRecord& sale) {
    if (IsNumberTooLarge(sale.BuyingPrice)) return SaleResult::PriceTooLarge;
    return SaleFromAccounts(AddSaleCommission(ParseAmount(sale.BuyingPrice),
                                              ParseAmount(config.CommissionPercent),
                                              ParseAmount(config.ChargeBreak)));
}

enum class TillLock { Busy, NoLocks, Refused };

// A refusal names the lock file and why it is no lock.
std::string TillLockMessage(TillLock why) {
    switch (why) {
        case TillLock::Busy: return "The item files are in use at another till: please try again";
        case TillLock::NoLocks: return "Cannot lock the item files: this disk keeps no locks";
        case TillLock::Refused: break;
    }
    return CutText("Cannot lock the item files: " + os::LastLockRefusal());
}

}  // namespace

std::string TooHighMessage() { return "\r\x03This item is invalid!\r\x03Item number too high!"; }

RegisterResult RegisterItem(const TConfig& config, std::string_view number, const ItemRecord& record) {
    os::TextFile itemFile;
    if (!OpenItemFileForWriting(itemFile, config.FilePath, ItemFileKind::Item, number)) {
        return RegisterResult::CannotCreateItemFile;
    }
    if (const RegisterResult accounts = FromAccounts(AddChargeOf(config));
        accounts != RegisterResult::Registered) {
        itemFile.Abandon();
        return accounts;
    }
    DeleteOldSoldFile(config.FilePath, number);
    WriteItemFile(itemFile, config.RallyName, number, TimeText(), record);
    itemFile.Close();
    return RegisterResult::Registered;
}

bool GivesNumberBack(RegisterResult result) {
    switch (result) {
        case RegisterResult::CannotFindAccounts:
        case RegisterResult::CannotCreateAccounts:
        case RegisterResult::ItemFilesBusy:
        case RegisterResult::ItemFilesNoLocks:
        case RegisterResult::ItemFilesRefused:
        case RegisterResult::AccountsBusy:
        case RegisterResult::AccountsNoLocks:
        case RegisterResult::AccountsRefused:
        case RegisterResult::CommissionsUnreadable:
        case RegisterResult::ChargesUnreadable:
        case RegisterResult::ChargeTooLarge: return true;
        case RegisterResult::Registered:
        case RegisterResult::CannotCreateItemFile:
        case RegisterResult::TooHigh: return false;
    }
    return false;
}

std::string RegisterMessage(RegisterResult result, std::string_view number) {
    switch (result) {
        case RegisterResult::Registered: return {};
        case RegisterResult::CannotCreateItemFile:
            return "DISK ERROR: Cannot create file ITEM" + std::string(number) + ".INF";
        case RegisterResult::CannotFindAccounts: return "Cannot Find ACCOUNTS.KES";
        case RegisterResult::CannotCreateAccounts: return "Cannot create ACCOUNTS.KES";
        case RegisterResult::TooHigh:
            return TooHighMessage() + "\r\x03The last number, " + std::to_string(kHighestItemNumber) +
                   ", was taken at another till";
        case RegisterResult::ItemFilesBusy: return TillLockMessage(TillLock::Busy);
        case RegisterResult::ItemFilesNoLocks: return TillLockMessage(TillLock::NoLocks);
        case RegisterResult::ItemFilesRefused: return TillLockMessage(TillLock::Refused);
        case RegisterResult::AccountsBusy: return AccountsLockMessage(AccountsResult::Busy);
        case RegisterResult::AccountsNoLocks: return AccountsLockMessage(AccountsResult::NoLocks);
        case RegisterResult::AccountsRefused: return AccountsLockMessage(AccountsResult::Refused);
        case RegisterResult::CommissionsUnreadable:
            return AccountsUnreadableMessage(AccountsResult::CommissionsUnreadable);
        case RegisterResult::ChargesUnreadable:
            return AccountsUnreadableMessage(AccountsResult::ChargesUnreadable);
        case RegisterResult::ChargeTooLarge: return std::string(kChargeTooLarge);
    }
    return {};
}

std::string TicketDateLine() {
    return Join(Join("Date:", LongDateText(TodayDayNumber(), true, true)), " Time:" + TimeText());
}

PrintDocument ItemTicketDocument(std::string_view number, const ItemRecord& record, const TConfig& config,
                                 const std::function<std::string()>& dateLine) {
    const auto date = [&] { return dateLine ? CutText(dateLine()) : TicketDateLine(); };
    const std::string rally = Join("Bring and Buy at ", config.RallyName);
    const std::string organiser = Join("Organised by ", config.OrganiserName);
    const std::string itemNumber = Join("Item Number :", number);
    PrintDocument ticket;
    // The owner's half, kept by the stall.
    ticket.Line(rally);
    ticket.Line(date());
    ticket.Line(organiser);
    ticket.Line(itemNumber);
    // Both halves carry the number in bars, for the scanner at the till.
    ticket.Barcode(number);
    ticket.Line("");
    ticket.Line("Owner Data");
    ticket.Line(Join("Name:", record.OwnerName));
    ticket.Line(Join("Address:", record.OwnerAddress));
    ticket.Line(Join("Tel. No. ", record.OwnerTel));
    ticket.Line(Join("Callsign:", record.OwnerCallsign));
    ticket.Line("");
    ticket.Tear();
    ticket.Line("");
    // The equipment's half, which goes with the item.
    ticket.Line(rally);
    ticket.Line(date());
    ticket.Line(organiser);
    ticket.Line(itemNumber);
    ticket.Barcode(number);
    ticket.Line("");
    ticket.Line("Equipment Data");
    ticket.Line("Description:");
    ticket.Line(CutText(record.Description));
    ticket.Line(Join("Price: \x9C", record.AskingPrice));
    ticket.Line("");
    ticket.Line("");
    ticket.End();
    return ticket;
}

std::vector<std::string> ItemTicketLines(std::string_view number, const ItemRecord& record,
                                         const TConfig& config, const TPrinterConfig& printer,
                                         const std::function<std::string()>& dateLine) {
    return TextPrinterLines(ItemTicketDocument(number, record, config, dateLine), printer.FormFeed == 0);
}

SaleResult RecordSale(const TConfig& config, const SaleRecord& sale) {
    if (!ItemFileExists(config.FilePath, sale.ItemNumber)) return SaleResult::NoItem;
    os::TextFile soldFile;
    if (!OpenItemFileForWriting(soldFile, config.FilePath, ItemFileKind::Sold, sale.ItemNumber)) {
        return SaleResult::CannotCreateSoldFile;
    }
    WriteSoldFile(soldFile, config.RallyName, sale);
    soldFile.Close();
    // The sale is recorded now, whatever happens to the accounts.
    return AddCommissionOf(config, sale);
}

std::string SaleMessage(SaleResult result, std::string_view number) {
    switch (result) {
        case SaleResult::Recorded: return {};
        case SaleResult::NoItem: return "Item doesn't exist!";
        case SaleResult::CannotCreateSoldFile:
            return "DISK ERROR: Cannot create file SOLD" + std::string(number) + ".INF";
        case SaleResult::CannotOpenAccounts: return "Cannot open ACCOUNTS.KES";
        case SaleResult::CannotCreateAccounts: return "Cannot create ACCOUNTS.KES";
        case SaleResult::SoldElsewhere:
            return CutText("Item " + std::string(number) + " was sold at another till!");
        case SaleResult::ItemFilesBusy: return TillLockMessage(TillLock::Busy);
        case SaleResult::ItemFilesNoLocks: return TillLockMessage(TillLock::NoLocks);
        case SaleResult::ItemFilesRefused: return TillLockMessage(TillLock::Refused);
        case SaleResult::AccountsBusy: return AccountsLockMessage(AccountsResult::Busy);
        case SaleResult::AccountsNoLocks: return AccountsLockMessage(AccountsResult::NoLocks);
        case SaleResult::AccountsRefused: return AccountsLockMessage(AccountsResult::Refused);
        case SaleResult::CommissionsUnreadable:
            return AccountsUnreadableMessage(AccountsResult::CommissionsUnreadable);
        case SaleResult::PriceTooLarge: return std::string(kPriceTooLarge);
    }
    return {};
}

SaleResult CheckSale(const TConfig& config, const SaleRecord& sale) {
    if (!ItemFileExists(config.FilePath, sale.ItemNumber)) return SaleResult::Recorded;  // the sale says so
    if (IsNumberTooLarge(sale.BuyingPrice)) return SaleResult::PriceTooLarge;
    return SaleFromAccounts(CheckSaleCommission(ParseAmount(sale.BuyingPrice),
                                                ParseAmount(config.CommissionPercent),
                                                ParseAmount(config.ChargeBreak)));
}

ReclaimResult RecordReclaim(const TConfig& config, std::string_view number) {
    os::TextFile reclaimFile;
    if (!OpenItemFileForWriting(reclaimFile, config.FilePath, ItemFileKind::Reclaim, number)) {
        return ReclaimResult::CannotCreate;
    }
    WriteReclaimFile(reclaimFile, TimeText());
    reclaimFile.Close();
    return ReclaimResult::Reclaimed;
}

std::string ReclaimMessage(ReclaimResult result, std::string_view number) {
    switch (result) {
        case ReclaimResult::Reclaimed: return {};
        case ReclaimResult::CannotCreate: return "Cannot create reclaimed file!";
        case ReclaimResult::ReclaimedElsewhere:
            return CutText("Item " + std::string(number) + " was reclaimed at another till!");
        case ReclaimResult::ItemFilesBusy: return TillLockMessage(TillLock::Busy);
        case ReclaimResult::ItemFilesNoLocks: return TillLockMessage(TillLock::NoLocks);
        case ReclaimResult::ItemFilesRefused: return TillLockMessage(TillLock::Refused);
    }
    return {};
}

// ---- Several tills -------------------------------------------------------------------------
namespace {

// What this till has seen of one item directory: record file name (upper case) -> identity.
struct SeenRecords {
    std::map<std::string, os::FileIdentity> files;
};

std::map<std::string, SeenRecords>& SeenDirectories() {
    static auto* seen = new std::map<std::string, SeenRecords>();
    return *seen;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// "ITEM", "SOLD" or "REC", a number text and ".INF", as the record files are named.
bool IsRecordName(std::string_view upper, std::string* number = nullptr, bool* itemFile = nullptr) {
    for (std::string_view prefix : {"ITEM", "SOLD", "REC"}) {
        if (upper.size() < prefix.size() + 4 || upper.substr(0, prefix.size()) != prefix) continue;
        if (upper.substr(upper.size() - 4) != ".INF") continue;
        if (number) *number = std::string(upper.substr(prefix.size(), upper.size() - prefix.size() - 4));
        if (itemFile) *itemFile = prefix == "ITEM";
        return true;
    }
    return false;
}

std::string DirectoryKey(std::string_view filePath) { return os::HostPath(filePath); }

std::string InDirectory(std::string_view filePath, std::string_view name) {
    std::string path(filePath);
    path += '\\';
    path += name;
    return path;
}

// An item file numbered above `highest` (when given) is left out: the start-up scan did not see it.
SeenRecords ReadSeenRecords(std::string_view filePath, std::optional<std::int16_t> highest) {
    SeenRecords seen;
    for (const std::string& name : os::EntryNames(filePath)) {
        const std::string upper = Upper(name);
        std::string number;
        bool itemFile = false;
        if (!IsRecordName(upper, &number, &itemFile)) continue;
        if (itemFile && highest) {
            const auto value = os::ParseWholeNumber(number);
            if (value && std::to_string(*value) == number && *value > *highest) continue;
        }
        if (const auto identity = os::IdentityOf(InDirectory(filePath, name))) seen.files[upper] = *identity;
    }
    return seen;
}

SeenRecords& SeenIn(std::string_view filePath) {
    auto& directories = SeenDirectories();
    const std::string key = DirectoryKey(filePath);
    auto found = directories.find(key);
    if (found == directories.end())
        found = directories.emplace(key, ReadSeenRecords(filePath, std::nullopt)).first;
    return found->second;
}

std::string RecordKey(std::string_view fileName) {
    const auto slash = fileName.find_last_of("\\/:");
    return Upper(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
}

void NoteOwnFile(std::string_view filePath, std::string_view fileName) {
    SeenRecords& seen = SeenIn(filePath);
    if (const auto identity = os::IdentityOf(fileName)) {
        seen.files[RecordKey(fileName)] = *identity;
    } else {
        seen.files.erase(RecordKey(fileName));
    }
}

// Only a plain file counts: a directory in the way is a file that cannot be created, as ever.
bool UnseenFile(std::string_view filePath, std::string_view fileName) {
    const auto identity = os::IdentityOf(fileName);
    if (!identity || !identity->regular) return false;
    const SeenRecords& seen = SeenIn(filePath);
    const auto known = seen.files.find(RecordKey(fileName));
    return known == seen.files.end() || !(known->second == *identity);
}

// The lock of the item directory for one operation. The till's presence there is taken again
// first when it was not to be had before (or the directory changed).
os::LockGate LockNumbers(os::FileLock& lock, std::string_view filePath) {
    HoldTillPresence(filePath);
    return os::GateOf(lock.Acquire(InDirectory(filePath, kItemLockName)));
}

// A finished item file waits under this name, unique to the till, until it takes its number.
// It is none of the record names, so no list, scan or companion program takes it for a record.
const std::string& StagingName() {
    static const std::string name = [] {
        std::random_device random;
        char text[24];
        std::snprintf(text, sizeof text, "TILL%04X.TMP",
                      static_cast<unsigned>(random() ^ ::getpid()) & 0xFFFF);
        return std::string(text);
    }();
    return name;
}

std::string NumberText(std::int16_t number) { return std::to_string(number); }

void DropStaging(std::string_view stagingPath) {
    int ignored = 0;
    os::RemoveFile(stagingPath, ignored);
}

// The item file of `number` written whole under the staging name.
bool StageItemFile(const TConfig& config, std::string_view stagingPath, std::int16_t number,
                   const ItemRecord& record) {
    os::TextFile file;
    if (!OpenForWriting(file, stagingPath)) return false;
    WriteItemFile(file, config.RallyName, NumberText(number), TimeText(), record);
    file.Close();
    return true;
}

}  // namespace

void NoteRecordsAtStart(std::string_view filePath, std::int16_t lastItemNumber) {
    SeenDirectories()[DirectoryKey(filePath)] = ReadSeenRecords(filePath, lastItemNumber);
}

void NoteOwnRecord(std::string_view filePath, ItemFileKind kind, std::string_view number) {
    if (const auto name = ItemFileName(filePath, kind, number)) NoteOwnFile(filePath, *name);
}

bool MadeAtAnotherTill(std::string_view filePath, ItemFileKind kind, std::string_view number) {
    const auto name = ItemFileName(filePath, kind, number);
    return name && UnseenFile(filePath, *name);
}

std::int16_t NextNumberForTill(std::string_view filePath, std::int16_t wanted) {
    std::int16_t number = wanted;
    while (!ItemNumberTooHigh(number) &&
           MadeAtAnotherTill(filePath, ItemFileKind::Item, NumberText(number))) {
        ++number;
    }
    return number;
}

TillRegistration RegisterAtTill(const TConfig& config, std::int16_t wanted, const ItemRecord& record) {
    os::FileLock lock;
    switch (LockNumbers(lock, config.FilePath)) {
        case os::LockGate::Busy: return {RegisterResult::ItemFilesBusy, wanted};
        case os::LockGate::NoLocks: return {RegisterResult::ItemFilesNoLocks, wanted};
        case os::LockGate::Refused: return {RegisterResult::ItemFilesRefused, wanted};
        case os::LockGate::Go: break;
    }
    const std::string staging = InDirectory(config.FilePath, StagingName());
    bool charged = false;
    std::int16_t number = NextNumberForTill(config.FilePath, wanted);
    for (;;) {
        if (ItemNumberTooHigh(number)) return {RegisterResult::TooHigh, number};
        const std::string text = NumberText(number);
        const auto target = ItemFileName(config.FilePath, ItemFileKind::Item, text);
        const auto existing = target ? os::IdentityOf(*target) : std::nullopt;
        if (!target || (existing && !existing->regular) || !StageItemFile(config, staging, number, record)) {
            return {RegisterResult::CannotCreateItemFile, number};
        }
        if (!charged) {
            const RegisterResult accounts = FromAccounts(AddChargeOf(config));
            if (accounts != RegisterResult::Registered) {
                DropStaging(staging);
                return {accounts, number};
            }
            charged = true;
        }
        DeleteOldSoldFile(config.FilePath, text);
        int error = 0;
        if (existing) {
            // A file this till has seen: the operator set the number back, and it is used again.
            if (!os::ReplaceWithFile(staging, *target, error))
                os::FatalFileError(error != 0 ? error : 5, *target);
        } else {
            switch (os::PlaceNewFile(staging, *target, error)) {
                case os::PlaceResult::Placed: break;
                case os::PlaceResult::TargetExists:  // a till that does not lock came in between
                    number = NextNumberForTill(config.FilePath, static_cast<std::int16_t>(number + 1));
                    continue;
                case os::PlaceResult::Failed: os::FatalFileError(error != 0 ? error : 5, *target);
            }
        }
        NoteOwnFile(config.FilePath, *target);
        return {RegisterResult::Registered, number};
    }
}

std::string MovedNumberMessage(std::int16_t wanted, std::int16_t registered) {
    return "Item " + NumberText(wanted) + " was taken at another till: registered as " +
           NumberText(registered);
}

SaleResult SellAtTill(const TConfig& config, const SaleRecord& sale) {
    os::FileLock lock;
    switch (LockNumbers(lock, config.FilePath)) {
        case os::LockGate::Busy: return SaleResult::ItemFilesBusy;
        case os::LockGate::NoLocks: return SaleResult::ItemFilesNoLocks;
        case os::LockGate::Refused: return SaleResult::ItemFilesRefused;
        case os::LockGate::Go: break;
    }
    if (!ItemFileExists(config.FilePath, sale.ItemNumber)) return SaleResult::NoItem;
    if (MadeAtAnotherTill(config.FilePath, ItemFileKind::Sold, sale.ItemNumber))
        return SaleResult::SoldElsewhere;
    os::TextFile soldFile;
    if (!OpenItemFileForWriting(soldFile, config.FilePath, ItemFileKind::Sold, sale.ItemNumber)) {
        return SaleResult::CannotCreateSoldFile;
    }
    WriteSoldFile(soldFile, config.RallyName, sale);
    soldFile.Close();
    NoteOwnRecord(config.FilePath, ItemFileKind::Sold, sale.ItemNumber);
    lock.Release();  // the sale is recorded; the accounts have a lock of their own
    return AddCommissionOf(config, sale);
}

ReclaimResult ReclaimAtTill(const TConfig& config, std::string_view number) {
    os::FileLock lock;
    switch (LockNumbers(lock, config.FilePath)) {
        case os::LockGate::Busy: return ReclaimResult::ItemFilesBusy;
        case os::LockGate::NoLocks: return ReclaimResult::ItemFilesNoLocks;
        case os::LockGate::Refused: return ReclaimResult::ItemFilesRefused;
        case os::LockGate::Go: break;
    }
    if (MadeAtAnotherTill(config.FilePath, ItemFileKind::Reclaim, number))
        return ReclaimResult::ReclaimedElsewhere;
    const ReclaimResult result = RecordReclaim(config, number);
    if (result == ReclaimResult::Reclaimed) NoteOwnRecord(config.FilePath, ItemFileKind::Reclaim, number);
    return result;
}
