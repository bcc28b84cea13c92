/*
 * Turns the typed count into a number and puts that many copies of the form into the print queue.
 * CopyCountOf reads the text, QueueQuestionnaireCopies repeats the single copy, and each copy is
 * built as a whole document before it reaches the queue. The dialog only collects the text and
 * does no parsing itself.
 */
#include "printing/dialogs/questionnaire.h"

#include <limits>
#include <optional>

#include "common/file_helpers.h"
#include "platform/os/text_file.h"
#include "platform/tv/button.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "printing/printer_profile.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "$" and one or more hexadecimal digits; nullopt for anything else or past the range of long.
std::optional<long> ParseHexNumber(std::string_view text) {
    if (text.size() < 2 || text.front() != '$') return std::nullopt;
    long value = 0;
    for (char c : text.substr(1)) {
        const int digit = HexDigit(c);
        // The limit is tested before multiplying, so the sum cannot overflow. With a 32-bit long,
        // $7FFFFFF may take one more F, but $8000000 may take no further digit.
        if (digit < 0 || value > (std::numeric_limits<long>::max() - digit) / 16) return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

std::int16_t CopyCountOf(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // Text of blanks alone ends here, so front() below always has a character to read.
    if (first == std::string_view::npos) return 0;
    text.remove_prefix(first);
    const auto value = text.front() == '$' ? ParseHexNumber(text) : os::ParseWholeNumber(text);
    // A count past the 16-bit range is refused rather than wrapped: "65537" must not turn into
    // one copy.
    if (!value || *value < std::numeric_limits<std::int16_t>::min() ||
        *value > std::numeric_limits<std::int16_t>::max()) {
        return 0;
    }
    // A negative count passes through: "-4" gives -4, which the copying loop treats as no copies.
    return static_cast<std::int16_t>(*value);
}

std::string QuestionnaireFileName(std::string_view filePath) {
    return std::string(filePath) + "\\FEEDBACK.FRM";
}

bool QueueQuestionnaireCopy(const TConfig& config, const TPrinterConfig& printer, PrintQueue& queue,
                            const TPrinterConnection& connection) {
    os::TextFile file;
    // Opening comes before any document is built, so a failure leaves the queue untouched.
    if (!OpenForReading(file, QuestionnaireFileName(config.FilePath))) return false;
    PrintDocument copy;
    std::string line;
    while (file.ReadLine(line, PrintQueue::kLineLength)) copy.Line(line);
    file.Close();
    copy.Line("");
    copy.End();
    QueueDocument(queue, copy, printer, connection);
    return true;
}

bool QueueQuestionnaireCopies(const TConfig& config, const TPrinterConfig& printer, PrintQueue& queue,
                              int copies, const TPrinterConnection& connection) {
    // A count of zero or less skips the loop and reports success.
    for (int copy = 1; copy <= copies; ++copy) {
        if (!QueueQuestionnaireCopy(config, printer, queue, connection)) return false;
    }
    return true;
}

TQuestionnaireDialog::TQuestionnaireDialog() : tv::TDialog(tv::TRect(12, 3, 52, 14), " Questionaire Print ") {
    okButton = make<tv::TButton>(tv::TRect(10, 8, 30, 10), " ~O~K ", tv::cmOK, tv::bfDefault);
    countLine = make<tv::TInputLine>(tv::TRect(3, 2, 37, 3), kCopyCountLength);
    // The label comes last because it needs countLine to link to.
    make<tv::TLabel>(tv::TRect(2, 1, 24, 2), "~P~rint how many?", countLine);
}

std::string TQuestionnaireDialog::countText() const { return countLine->value(); }
