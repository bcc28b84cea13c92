/*
 * Decides whether a record file in an item directory is this till's or another's. For each
 * directory it keeps a snapshot of file identities and a map of last writers, and a known writer
 * outranks the snapshot. NoteRecordsAtStart replaces the snapshot, NoteOwnRecord updates both
 * after a write, and MadeAtAnotherTill checks the file on disk against them. The names compared
 * come from OpenTill, which tells tills of one installation apart by lock slot.
 */
#include "items/till_state.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <random>

#include "items/journal.h"
#include "items/record_files.h"
#include "platform/os/file_lock.h"
#include "platform/os/journal_file.h"
#include "platform/os/text_file.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#endif

namespace {

constexpr int kSlots = 99;

std::string Upper(std::string_view text) {
    std::string upper(text);
    // toupper is undefined for negative values, so bytes above 127 must pass through unsigned
    // char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::string NewStagingName() {
    std::random_device random;
    char text[24];
    std::snprintf(text, sizeof text, "TILL%04X.TMP", static_cast<unsigned>(random() ^ ::getpid()) & 0xFFFF);
    return text;
}

// An item file numbered above `highest` (when given) is left out: the start-up scan did not see it.
void ReadSeenRecords(TillDirectory& directory, std::string_view filePath,
                     std::optional<std::int16_t> highest) {
    directory.seen.clear();
    for (const std::string& name : os::EntryNames(filePath)) {
        const auto record = ParseRecordFileName(name);
        if (!record) continue;
        if (record->kind == ItemFileKind::Item && highest) {
            const auto value = os::ParseWholeNumber(record->number);
            // Only a number in plain decimal form can be left out: with highest 12, "13" is
            // skipped, while "12" and "013" are not.
            if (value && std::to_string(*value) == record->number && *value > *highest) continue;
        }
        if (const auto identity = os::IdentityOf(InItemDirectory(filePath, name)))
            directory.seen[Upper(name)] = *identity;
    }
    // Set even when nothing was found, so that Directory does not scan an empty directory again
    // and take in later files as seen.
    directory.started = true;
}

// A name never holds the characters the journal and the slot number use.
std::string Clean(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127 || c == '"' || c == '#') c = '_';
    }
    return text;
}

// The host and the start directory: the installation, whose ACCOUNTS.KES is its own.
std::string ThisInstallation() { return Clean(os::HostName()) + ":" + Clean(os::CurrentDirectory()); }

}  // namespace

TillState::TillState(std::string name)
    : name_(std::move(name)), installation_(InstallationOf(name_)), staging_(NewStagingName()) {}
// The moves and the destructor are defaulted here because the header only forward-declares
// FileLock, and unique_ptr needs the whole type to delete it.
TillState::TillState(TillState&&) noexcept = default;
TillState& TillState::operator=(TillState&&) noexcept = default;
TillState::~TillState() = default;

TillDirectory& TillState::Directory(std::string_view filePath) {
    TillDirectory& directory = directories_[os::HostPath(filePath)];
    if (!directory.started) ReadSeenRecords(directory, filePath, std::nullopt);
    return directory;
}

void TillState::HoldSlot(std::unique_ptr<os::FileLock> slot) { slot_ = std::move(slot); }

std::string InstallationOf(std::string_view tillName) {
    // The last '#' starts the slot: "host:/shop#2" gives "host:/shop". A name without one is
    // returned whole.
    const auto hash = tillName.rfind('#');
    return std::string(hash == std::string_view::npos ? tillName : tillName.substr(0, hash));
}

TillState CompanionTill(std::string_view program) {
    TillState till(ThisInstallation() + "#" + std::string(program));
    till.HoldNoPresence();
    return till;
}

TillState OpenTill() {
    const std::string installation = ThisInstallation();
    for (int slot = 1; slot <= kSlots; ++slot) {
        auto lock = std::make_unique<os::FileLock>();
        // A zero timeout makes a taken slot count as busy at once instead of holding up the start.
        const os::LockResult result =
            lock->Acquire("TILL" + std::to_string(slot) + ".LCK", std::chrono::milliseconds(0));
        if (result == os::LockResult::Busy) continue;
        // A directory that keeps no locks, or one where no lock file can be made, has one till.
        TillState till(installation + "#" + std::to_string(slot));
        // The till owns the lock from here, so the slot stays taken until the till is destroyed.
        if (result == os::LockResult::Locked) till.HoldSlot(std::move(lock));
        return till;
    }
    // With slots 1 to 99 all busy, the till is named "#100" and holds no lock.
    return TillState(installation + "#" + std::to_string(kSlots + 1));
}

std::string RecordKey(std::string_view fileName) {
    // The colon counts as a separator too, so "C:sold7.inf" gives "SOLD7.INF".
    const auto slash = fileName.find_last_of("\\/:");
    return Upper(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
}

void NoteRecordsAtStart(TillState& till, std::string_view filePath, std::int16_t lastItemNumber) {
    // Directory may itself scan without a limit on first use; this second scan replaces that
    // result with the limited one.
    ReadSeenRecords(till.Directory(filePath), filePath, lastItemNumber);
}

void NoteOwnRecord(TillState& till, std::string_view filePath, ItemFileKind kind, std::string_view number) {
    const auto name = ItemFileName(filePath, kind, number);
    if (!name) return;
    TillDirectory& directory = till.Directory(filePath);
    const std::string key = RecordKey(*name);
    directory.writers[key] = till.Name();
    if (const auto identity = os::IdentityOf(*name)) {
        directory.seen[key] = *identity;
    } else {
        // Without a readable identity the old one must go, or it would describe a file that is no
        // longer there.
        directory.seen.erase(key);
    }
}

bool MadeAtAnotherTill(TillState& till, std::string_view filePath, ItemFileKind kind,
                       std::string_view number) {
    const auto name = ItemFileName(filePath, kind, number);
    if (!name) return false;
    // Only a plain file counts: a directory in the way is a file that cannot be created, as ever.
    const auto identity = os::IdentityOf(*name);
    if (!identity || !identity->regular) return false;
    TillDirectory& directory = till.Directory(filePath);
    const std::string key = RecordKey(*name);
    // A recorded writer settles it by name alone, even if the file's identity has changed since
    // the snapshot.
    if (const auto writer = directory.writers.find(key); writer != directory.writers.end())
        return writer->second != till.Name();
    const auto known = directory.seen.find(key);
    return known == directory.seen.end() || !(known->second == *identity);
}
