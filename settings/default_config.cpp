/*
 * Builds the settings of a new configuration in memory, with printing switched off and the
 * password taken in its stored form.
 */
#include "settings/settings.h"

#include <utility>

TConfig DefaultConfig(std::string storedPassword) {
    TConfig config;
    config.OrganiserName = "Unknown";
    config.RallyName = "Unknown";
    config.FilePath = "C:";
    config.Password = std::move(storedPassword);
    config.UsePrinter = static_cast<std::uint16_t>(TPrinterUse::Off);
    config.CommissionPercent = "10";
    config.ChargePerItem = "0.5";
    config.ChargeBreak = "10";
    return config;
}

// Works on its own copy and replaces only the organiser's name.
TConfig NewConfigFile(TConfig config) {
    config.OrganiserName = "Unknown Name";
    return config;
}
