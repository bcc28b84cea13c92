#include "settings/shared_settings.h"

#include "common/file_helpers.h"
#include "platform/os/file_lock.h"
#include "settings/password.h"
#include "settings/settings.h"

namespace {

// Every field of each file, in the order of its lines.
template <typename Visit>
void EachField(TConfig*, Visit visit) {
    visit(&TConfig::OrganiserName);
    visit(&TConfig::RallyName);
    visit(&TConfig::FilePath);
    visit(&TConfig::Password);
    visit(&TConfig::UsePrinter);
    visit(&TConfig::CommissionPercent);
    visit(&TConfig::ChargePerItem);
    visit(&TConfig::ChargeBreak);
}

template <typename Visit>
void EachField(TPrinterConfig*, Visit visit) {
    visit(&TPrinterConfig::FormFeed);
    visit(&TPrinterConfig::Margin);
}

// A number line read as the start-up reads it, but a damaged one is reported, not fatal: a
// file another till is meant to have written is only taken up when it reads cleanly.
bool ReadNumber(os::TextFile& file, std::uint16_t& value) {
    const auto token = file.ReadToken();
    if (!token) {
        value = 0;
        return true;
    }
    const auto number = os::ParseWholeNumber(*token);
    if (!number) return false;
    value = static_cast<std::uint16_t>(*number);  // kept in 16 bits, as the field is
    return true;
}

std::optional<TConfig> ReadConfigAsItIs() {
    os::TextFile file;
    if (!OpenForReading(file, kConfigFileName)) return std::nullopt;
    TConfig config;
    file.ReadLine(config.OrganiserName);
    file.ReadLine(config.RallyName);
    file.ReadLine(config.FilePath);
    file.ReadLine(config.Password);
    const bool clean = ReadNumber(file, config.UsePrinter);
    if (clean) {
        file.ReadLine(config.CommissionPercent, kCommissionPercentLength);
        file.ReadLine(config.ChargePerItem, kChargeLength);
        file.ReadLine(config.ChargeBreak, kChargeLength);
    }
    file.Close();
    return clean ? std::optional<TConfig>(config) : std::nullopt;
}

std::optional<TPrinterConfig> ReadPrinterAsItIs() {
    os::TextFile file;
    if (!OpenForReading(file, kPrinterFileName)) return std::nullopt;
    TPrinterConfig printer;
    const bool clean = ReadNumber(file, printer.FormFeed);
    if (clean) file.ReadLine(printer.Margin, kMarginLength);
    file.Close();
    return clean ? std::optional<TPrinterConfig>(printer) : std::nullopt;
}

// Takes into `memory` each field that differs in `file` from what this till saw last; the
// first sight of a file only records it. True when a setting changed.
template <typename Record>
bool TakeUp(Record& memory, std::optional<Record>& seen, const Record& file) {
    bool changed = false;
    if (seen) {
        EachField(static_cast<Record*>(nullptr), [&](auto field) {
            if ((*seen).*field == file.*field || memory.*field == file.*field) return;
            memory.*field = file.*field;
            changed = true;
        });
    }
    seen = file;
    return changed;
}

// One file's refresh: read again only when it is another version than the one last seen.
template <typename Record, typename Read>
bool RefreshFile(std::string_view name, Record& memory, std::optional<Record>& seen,
                 std::optional<os::FileIdentity>& seenFile, Read read) {
    const auto now = os::IdentityOf(name);
    if (!now || !now->regular || (seenFile && *seenFile == *now)) return false;
    seenFile = now;
    const std::optional<Record> file = read();
    return file && TakeUp(memory, seen, *file);
}

bool RefreshConfig(TSettings& settings) {
    TSettingsOnDisk& disk = settings.onDisk;
    if (!RefreshFile(kConfigFileName, settings.config, disk.config, disk.configFile, ReadConfigAsItIs))
        return false;
    EnsureStoredPassword(settings.config);  // a password put in the clear by hand
    return true;
}

bool RefreshPrinter(TSettings& settings) {
    TSettingsOnDisk& disk = settings.onDisk;
    return RefreshFile(kPrinterFileName, settings.printer, disk.printer, disk.printerFile, ReadPrinterAsItIs);
}

// Another till writing the settings at this moment holds the lock for the few lines of one
// write; one that holds it for the whole wait makes this change fail as a file that cannot be
// written. Where the disk keeps no locks, or the lock file cannot be one, the change is written
// as a till alone always wrote it.
bool LockSettings(os::FileLock& lock) { return lock.Acquire(kSettingsLockName) != os::LockResult::Busy; }

}  // namespace

void NoteSettingsOnDisk(TSettings& settings) {
    settings.onDisk = {};
    RefreshConfig(settings);
    RefreshPrinter(settings);
}

bool RefreshSettings(TSettings& settings) {
    const bool config = RefreshConfig(settings);
    const bool printer = RefreshPrinter(settings);
    return config || printer;
}

bool SaveConfigChange(TSettings& settings, const std::function<void(TConfig&)>& change) {
    os::FileLock lock;
    const bool locked = LockSettings(lock);
    if (locked) RefreshConfig(settings);
    if (change) change(settings.config);
    if (!locked || !SaveConfig(settings.config)) return false;
    settings.onDisk.config = settings.config;
    settings.onDisk.configFile = os::IdentityOf(kConfigFileName);
    return true;
}

bool SavePrinterChange(TSettings& settings, const std::function<void(TPrinterConfig&)>& change) {
    os::FileLock lock;
    const bool locked = LockSettings(lock);
    if (locked) RefreshPrinter(settings);
    if (change) change(settings.printer);
    if (!locked || !SavePrinterConfig(settings.printer)) return false;
    settings.onDisk.printer = settings.printer;
    settings.onDisk.printerFile = os::IdentityOf(kPrinterFileName);
    return true;
}

void TakeChangedFields(TConfig& config, const TConfig& before, const TConfig& after) {
    EachField(static_cast<TConfig*>(nullptr), [&](auto field) {
        if (after.*field != before.*field) config.*field = after.*field;
    });
}

void TakeChangedFields(TPrinterConfig& printer, const TPrinterConfig& before, const TPrinterConfig& after) {
    EachField(static_cast<TPrinterConfig*>(nullptr), [&](auto field) {
        if (after.*field != before.*field) printer.*field = after.*field;
    });
}
