// The settings the program runs with: the records of both settings files and the highest item
// number in use, and the first configuration a new stall starts with.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/os/dos_path.h"
#include "settings/config.h"
#include "settings/printer_connection.h"

// What this till last read from or wrote to the two files, and which version of each it was
// (settings/shared_settings.h keeps it).
struct TSettingsOnDisk {
    std::optional<TConfig> config;  // nullopt: never read (missing, damaged)
    std::optional<TPrinterConfig> printer;
    std::optional<os::FileIdentity> configFile;
    std::optional<os::FileIdentity> printerFile;
};

struct TSettings {
    TConfig config;
    TPrinterConfig printer;
    TPrinterConnection connection;    // PRINTCON.CFG, with the environment's overrides
    std::int16_t lastItemNumber = 0;  // highest item number in use; never saved
    TSettingsOnDisk onDisk;           // what this till last read or wrote of the two files
};

// The settings a new "KESBO.CFG" starts with, held in memory (the organiser's name is
// "Unknown"; the file gets "Unknown Name").
TConfig DefaultConfig(std::string storedPassword);

// What a new "KESBO.CFG" holds for the settings `config`: the same, with the organiser's name
// "Unknown Name" until Configure sets one.
TConfig NewConfigFile(TConfig config);
