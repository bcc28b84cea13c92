#include "shell/load_settings.h"

#include <optional>
#include <string>
#include <vector>

#include "accounts/accounts_file.h"
#include "common/file_helpers.h"
#include "companions/wipe_journal.h"
#include "items/item_files.h"
#include "items/sales_desk.h"
#include "items/till_session.h"
#include "platform/os/console.h"
#include "platform/os/text_file.h"
#include "settings/default_password.h"
#include "settings/password.h"
#include "settings/shared_settings.h"

namespace {

void Say(std::string_view line) { os::console::WriteLine(line); }

// A settings file that is there but cannot be read (no permission), or a link to one that is
// gone, holds or names the stall's settings all the same: making a new one would lose them for
// good, so the start ends with a word.
bool RefuseUnreadable(std::string_view name) {
    if (os::LinkLeadsNowhere(name)) {
        Say("MAJOR ERROR: " + std::string(name) + " links to a missing file, it is left as it is!");
        return true;
    }
    if (!PlainFileExists(name)) return false;
    Say("MAJOR ERROR: Cannot read " + std::string(name) + ", it is left as it is!");
    return true;
}

// A settings file cut short (ConfigFileDamage) is refused as an unreadable one is.
bool RefuseDamaged(std::string_view name, const std::optional<std::string>& damage) {
    if (!damage) return false;
    Say("MAJOR ERROR: " + std::string(name) + " is damaged, it is left as it is!");
    return true;
}

// KESBO.CFG: read it, or make a new one with the defaults when there is none. False when
// neither works.
bool LoadConfig(TConfig& config, const DelayFunction& delay) {
    if (RefuseDamaged(kConfigFileName, ConfigFileDamage())) return false;
    if (ReadConfigFile(config)) {
        EnsureStoredPassword(config);
        return true;
    }
    if (RefuseUnreadable(kConfigFileName)) return false;
    Say("Cannot Open KESBO.CFG, Creating a new one");
    delay(1000);
    os::console::ClearScreen();
    const TConfig fresh = DefaultConfig(StorePassword(DefaultPassword()));
    if (!SaveConfig(NewConfigFile(fresh))) {
        Say("MAJOR ERROR: Cannot create KESBO.CFG either!");
        return false;
    }
    config = fresh;
    return true;
}

// PRINTER.CFG: read it, or make a new one with "0" and "0". False when neither works.
bool LoadPrinterConfig(TPrinterConfig& printer) {
    const auto damage = PrinterFileDamage();
    if (!damage && ReadPrinterFile(printer)) return true;
    os::console::ClearScreen();
    if (RefuseDamaged(kPrinterFileName, damage) || RefuseUnreadable(kPrinterFileName)) return false;
    Say("Cannot open PRINTER.CFG, Creating New One");
    TPrinterConfig fresh;
    fresh.Margin = "0";
    if (!SavePrinterConfig(fresh)) {
        Say("Cannot create file PRINER.CFG either!");
        return false;
    }
    printer = fresh;
    return true;
}

// A wipe stopped half-way leaves the event's record files part in the archive and part not:
// taking items in on top would mix two events. The start ends with the state, as LEDGR says it,
// and the way out; nothing is created or changed.
bool RefuseHalfWipedRegister(const TConfig& config) {
    const auto journal = companions::FindUnfinishedWipe(config.FilePath);
    if (!journal) return false;
    os::console::ClearScreen();
    for (const std::string& line :
         companions::DescribeUnfinishedWipe(*journal, companions::StateOf(*journal)))
        Say(line);
    Say("Run WIPER to finish or undo that wipe; then KESBO can start.");
    return true;
}

// PRINTCON.CFG and the environment's overrides. A line that cannot be used is named on the
// console, long enough to be read, and the rest is used: printing never stops for it.
void LoadPrinterConnection(TPrinterConnection& connection, const DelayFunction& delay) {
    std::vector<std::string> problems;
    connection = {};
    ReadPrinterConnection(connection, problems);
    ApplyPrinterEnvironment(connection, problems);
    if (problems.empty()) return;
    os::console::ClearScreen();
    for (const std::string& problem : problems) Say(problem);
    delay(3000);
}

// A missing accounts file starts at zero; one that is there is left alone, readable or not.
bool EnsureAccountsFile(const DelayFunction& delay) {
    if (FileExists(kAccountsFileName)) return true;
    os::console::ClearScreen();
    Say("ACCOUNTS.KES doesn't exist creating new one");
    delay(500);
    os::console::ClearScreen();
    if (!CreateAccountsFile()) {
        Say("Cannot create ACCOUNTS.KES");
        return false;
    }
    return true;
}

// Operations a till stopped half-way are settled before the scan counts the numbers in use.
void RecoverAtStart(TillState& till, std::string_view filePath) {
    bool told = false;
    till.tell = [&told](const std::string& text) {
        if (!told) os::console::ClearScreen();
        told = true;
        Say(text);
    };
    RecoverStoppedOperations(till, filePath);
    // A basket being paid when the till stopped: which of its lines were recorded.
    if (const auto basket = StoppedBasketText(till)) till.tell(*basket);
    till.tell = nullptr;
    if (!told) return;
    Say("Press a key to go on.");
    os::console::Flush();
    os::console::ReadKey();
}

}  // namespace

bool LoadSettings(TSettings& settings, PrintQueue& queue, const DelayFunction& delay, TillState* till) {
    const DelayFunction pause = delay ? delay : DelayFunction(os::console::Delay);
    os::console::ClearScreen();
    if (!LoadConfig(settings.config, pause)) return false;
    if (RefuseHalfWipedRegister(settings.config)) return false;
    if (!LoadPrinterConfig(settings.printer)) return false;
    LoadPrinterConnection(settings.connection, pause);
    if (!EnsureAccountsFile(pause)) return false;
    if (till) {
        // The till takes its name (and its slot in this directory) once the settings are there.
        *till = OpenTill();
        RecoverAtStart(*till, settings.config.FilePath);
    }
    queue.Clear();
    settings.lastItemNumber = 0;
    pause(500);
    os::console::ClearScreen();
    Say("Checking ITEM DataBase, Please Wait.");
    os::console::GotoXY(1, 2);
    ScanItemFiles(settings);
    NoteSettingsOnDisk(settings);  // what another till started here changes later is taken up
    pause(500);
    os::console::ClearScreen();
    // The screen is clear before the full-screen interface takes over, not at the first DOS
    // shell that happens to flush the console.
    os::console::Flush();
    return true;
}

void ScanItemFiles(TSettings& settings) {
    settings.lastItemNumber = 0;
    const std::string& path = settings.config.FilePath;
    for (int n = 1; n <= kHighestScanned; ++n) {
        const std::string t = std::to_string(n);
        if (RecordFileExists(path, ItemFileKind::Item, t) ||
            RecordFileExists(path, ItemFileKind::Reclaim, t)) {
            settings.lastItemNumber = static_cast<std::int16_t>(n);
            os::console::Write(t + "  ");
        }
    }
}
