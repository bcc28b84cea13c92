// How the printer is reached and what kind it is: "PRINTCON.CFG" in the current directory,
// beside PRINTER.CFG (whose two lines stay as they are). A missing file means the host's first
// parallel printer, a text printer in code page 437. The lines are "Name=value", in any order:
//   Target=/dev/usb/lp0        LPT1, a device, a file, "|lp -d QUEUE"; on Windows a printer's name
//   Kind=escpos58              text, escpos58, escpos80, pdf (pdf: the Linux build only)
//   Charset=cp437              cp437 or utf-8 (a text printer's)
//   Barcode=image              image (a raster every ESC/POS printer prints) or printer (GS k)
// KESBO_PRINTER, KESBO_PRINTER_KIND and KESBO_PRINTER_CHARSET override the file for one run.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/printer.h"

inline constexpr std::string_view kPrinterConnectionFileName = "PRINTCON.CFG";
inline constexpr std::size_t kPrinterTargetLength = 60;

enum class PrinterKind { Text, EscPos58, EscPos80, Pdf };
// How an ESC/POS printer draws the item number: as an image of the bars, or with its own
// barcode command, which cheap printers lack.
enum class BarcodeMode { Image, PrinterCommand };

struct TPrinterConnection {
    std::string target;  // empty: the host's first parallel printer
    PrinterKind kind = PrinterKind::Text;
    os::PrinterCharset charset = os::PrinterCharset::Cp437;
    BarcodeMode barcode = BarcodeMode::Image;
};

// True when this build can print the kind (PDF needs cairo, which the Windows build lacks).
bool PrinterKindBuilt(PrinterKind kind);

// The names the file and KESBO_PRINTER_KIND use: "text", "escpos58", "escpos80", "pdf".
std::string_view PrinterKindName(PrinterKind kind);
// A kind by name (any case); nullopt for anything else and for a kind this build lacks.
std::optional<PrinterKind> PrinterKindNamed(std::string_view name);
// "cp437" or "utf-8" (any case, the dash optional); nullopt for anything else.
std::optional<os::PrinterCharset> PrinterCharsetNamed(std::string_view name);

// Reads the file into `connection`; each line that cannot be used leaves its field as it was and
// adds a message naming the file and the field to `problems`. A missing file changes nothing.
void ReadPrinterConnection(TPrinterConnection& connection, std::vector<std::string>& problems);
// Writes the four lines; false when the file cannot be created.
bool SavePrinterConnection(const TPrinterConnection& connection);

// The environment's overrides for this run, with a message for a value that cannot be used.
void ApplyPrinterEnvironment(TPrinterConnection& connection, std::vector<std::string>& problems);
