// The two dialogs that change the settings files: " Configure KESBO " (everything of KESBO.CFG
// but the password, and the run's last item number) and " Configure Printer " (PRINTER.CFG).
// Each is built empty at its fixed place with its controls in their fixed order (also the Tab
// order), filled from the settings, and read back through typed accessors after it has run.
// Nothing typed is checked: texts are taken as they stand.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tv/dialog.h"
#include "settings/settings.h"

namespace tv {
class TButton;
class TInputLine;
class TRadioButtons;
}  // namespace tv

// The longest texts the Configure dialog's lines take.
inline constexpr std::size_t kOrganiserNameLength = 128;
inline constexpr std::size_t kRallyNameLength = 255;
inline constexpr std::size_t kFilePathLength = 128;
inline constexpr std::size_t kLastItemNumberLength = 6;

// What the Configure dialog shows and gives back, field by field, as texts in its lines.
struct TConfigureData {
    std::string OrganiserName;
    std::string RallyName;
    std::string FilePath;
    std::string LastItemNumber;
    std::string CommissionPercent;
    std::string ChargePerItem;
    std::string ChargeBreak;
    std::uint16_t UsePrinter = 0;  // 0 "Yes", 1 "No"
};

// The dialog's data for the settings: each text cut to its line, the last item number in
// decimal.
TConfigureData ConfigureDataOf(const TSettings& settings);
// Puts what the operator confirmed into the settings: the file path loses one trailing
// backslash, the last item number becomes a 16-bit number. Nothing is written to disk.
void TakeConfigureData(const TConfigureData& data, TSettings& settings);

// The path with one trailing backslash dropped ("C:\" -> "C:", "C:\\" -> "C:\", "\" -> "").
std::string WithoutTrailingBackslash(std::string_view path);
// Leading blanks skipped, then an optional sign and decimal digits and nothing else; any other
// text gives 0. Kept in 16 bits, so numbers outside -32768..32767 wrap (40000 -> -25536).
std::int16_t LastItemNumberOf(std::string_view text);

// " Configure KESBO ": 40 x 23 at column 20, row 0 of the desktop; the focus starts on " ~O~K ".
class TConfigureDialog : public tv::TDialog {
public:
    TConfigureDialog();

    void setData(const TConfigureData& data);
    TConfigureData data() const;

    tv::TInputLine* organiserName = nullptr;
    tv::TInputLine* rallyName = nullptr;
    tv::TInputLine* filePath = nullptr;
    tv::TInputLine* lastItemNumber = nullptr;
    tv::TInputLine* commissionPercent = nullptr;
    tv::TInputLine* chargePerItem = nullptr;
    tv::TInputLine* chargeBreak = nullptr;
    tv::TRadioButtons* usePrinter = nullptr;
    tv::TButton* okButton = nullptr;
};

// " Configure Printer ": the form feed choice and the left margin. 40 x 19 at column 20, row 3
// of the desktop; the focus starts on " ~O~K ".
class TPrinterDialog : public tv::TDialog {
public:
    TPrinterDialog();

    void setData(const TPrinterConfig& printer);
    TPrinterConfig data() const;

    tv::TRadioButtons* formFeed = nullptr;
    tv::TInputLine* margin = nullptr;
    tv::TButton* okButton = nullptr;
};
