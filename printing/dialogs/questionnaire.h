// The feedback questionnaire: copies of the text file "FEEDBACK.FRM" in the item file directory
// are queued for the printer, as many as the operator asks for in " Questionaire Print ".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/tv/dialog.h"
#include "printing/print_queue.h"
#include "settings/config.h"
#include "settings/printer_connection.h"

namespace tv {
class TButton;
class TInputLine;
}  // namespace tv

inline constexpr std::size_t kCopyCountLength = 5;

// The messages of the command.
inline constexpr std::string_view kPrinterNotSelectedMessage = "Printer not selected (see CONFIGURE)";
inline constexpr std::string_view kNoQuestionnaireMessage = "Cannot open FEEDBACK.FRM file";

// The number of copies typed: leading blanks skipped, then an optional sign and decimal digits,
// or "$" and hexadecimal digits, and nothing else. Any other text, and a number that does not
// fit in a signed 16-bit count, gives 0.
std::int16_t CopyCountOf(std::string_view text);

// FilePath + "\FEEDBACK.FRM".
std::string QuestionnaireFileName(std::string_view filePath);

// Queues one copy, as text on every kind of printer: the file's lines (each cut at 255
// characters; a Ctrl+Z ends the file), an empty line and the document's end (for a text
// printer, a line holding the form-feed character when FormFeed is 0). False, with nothing
// queued, when the file cannot be opened.
bool QueueQuestionnaireCopy(const TConfig& config, const TPrinterConfig& printer, PrintQueue& queue,
                            const TPrinterConnection& connection = {});

// Queues `copies` copies, each read afresh from the file. The first copy whose file cannot be
// opened ends the run: one message is enough, and the copies after it would meet the same
// (32767 copies would otherwise be 32767 message boxes). False then; the copies before it stay
// queued.
bool QueueQuestionnaireCopies(const TConfig& config, const TPrinterConfig& printer, PrintQueue& queue,
                              int copies, const TPrinterConnection& connection = {});

// " Questionaire Print ": 40 x 11 at column 12, row 3 of the desktop. The button goes in first,
// so the input line (the last selectable view) holds the focus when it opens and the operator
// can type the count at once.
class TQuestionnaireDialog : public tv::TDialog {
public:
    TQuestionnaireDialog();

    std::string countText() const;

    tv::TButton* okButton = nullptr;
    tv::TInputLine* countLine = nullptr;
};
