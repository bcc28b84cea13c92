// The settings of the program: "KESBO.CFG" (names, item file directory, password, printer use,
// commission and charges) and "PRINTER.CFG" (form feed and left margin), both in the current
// directory.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/text_file.h"

inline constexpr std::string_view kConfigFileName = "KESBO.CFG";
inline constexpr std::string_view kPrinterFileName = "PRINTER.CFG";

struct TConfig {
    std::string OrganiserName;      // at most 255 characters
    std::string RallyName;          // at most 255
    std::string FilePath;           // item file directory, no trailing backslash; "C:" by default
    std::string Password;           // the stored form, never the password itself
    std::uint16_t UsePrinter = 0;   // a TPrinterUse code as read; see PrintingSwitchedOff
    std::string CommissionPercent;  // as typed, at most 3 characters
    std::string ChargePerItem;      // as typed, at most 5
    std::string ChargeBreak;        // as typed, at most 5
};

struct TPrinterConfig {
    std::uint16_t FormFeed = 0;  // 0 = end every document with a form feed
    std::string Margin;          // left margin as typed, at most 5 characters
};

// The codes of UsePrinter: the Configure choices "Yes" and "No". The field keeps whatever
// number the file holds, so it may hold neither.
enum class TPrinterUse : std::uint16_t { On = 0, Off = 1 };

// Two questions on purpose, which differ only for a number neither choice writes (a file
// edited by hand): the printer feed and the questionnaire hold back only when printing was
// switched off, so such a file still prints what is queued; the offers to print (the receipt
// button of the sale view, the ticket after an edit) are made only when it was switched on.
inline bool PrintingSwitchedOff(const TConfig& config) {
    return config.UsePrinter == static_cast<std::uint16_t>(TPrinterUse::Off);
}
inline bool PrintingSwitchedOn(const TConfig& config) {
    return config.UsePrinter == static_cast<std::uint16_t>(TPrinterUse::On);
}

inline constexpr std::size_t kCommissionPercentLength = 3;
inline constexpr std::size_t kChargeLength = 5;
inline constexpr std::size_t kMarginLength = 5;

// The lines a whole file holds: KESBO.CFG its eight, PRINTER.CFG its two, each with its
// line end.
inline constexpr int kConfigLines = 8;
inline constexpr int kPrinterLines = 2;

// What makes an existing "KESBO.CFG" damaged, for a message ("it holds 5 of its 8 lines", "its
// line 8 is cut short", "its line 4 (the password) is cut short"); nullopt when it is whole or
// cannot be opened. A damaged file is neither used nor written over: the start and the
// companion programs refuse it.
std::optional<std::string> ConfigFileDamage();
// The same for "PRINTER.CFG".
std::optional<std::string> PrinterFileDamage();

// Reads "KESBO.CFG" into config; false (config untouched) when it cannot be opened. Lines 1-4
// and 6-8 are texts cut to their fields, missing lines empty; line 5 is a whole number. Line 4
// is taken as read, whatever its shape.
bool ReadConfigFile(TConfig& config);
void ReadConfig(os::TextFile& file, TConfig& config);
// Writes the eight lines; false when "KESBO.CFG" cannot be created (nothing written).
bool SaveConfig(const TConfig& config);
// The same for a "KESBO.CFG" elsewhere (fileName a DOS or host path): the installer's.
bool SaveConfigAs(std::string_view fileName, const TConfig& config);
void WriteConfig(os::TextFile& file, const TConfig& config);

// The same for "PRINTER.CFG": line 1 a whole number, line 2 the margin text.
bool ReadPrinterFile(TPrinterConfig& printer);
bool SavePrinterConfig(const TPrinterConfig& printer);

// The number lines of both files: codes up to 32 before the number are skipped, across lines
// too; the end of the file gives 0; a run that is not a whole number (optional sign, digits)
// is a fatal file error 106; the value is kept in 16 bits; the rest of the line is skipped.
std::uint16_t ReadNumberLine(os::TextFile& file);
