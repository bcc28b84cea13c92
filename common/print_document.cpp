/*
 * Prepares text for a printer that takes plain lines: one function flattens a document's elements
 * in order, the other breaks long text at blanks. Bar codes yield no line here, and rules and tear
 * marks come out alike.
 */
#include "common/print_document.h"

#include "common/file_helpers.h"

std::vector<std::string> TextPrinterLines(const PrintDocument& document, bool formFeedAtEnd) {
    std::vector<std::string> lines;
    for (const PrintElement& element : document.Elements()) {
        switch (element.kind) {
            case PrintElement::Kind::Line: lines.push_back(element.text); break;
            case PrintElement::Kind::Rule:
            case PrintElement::Kind::Tear: lines.push_back(RepeatText("-", kTextPrinterColumns)); break;
            case PrintElement::Kind::Barcode: break;
            case PrintElement::Kind::End:
                if (formFeedAtEnd) lines.emplace_back("\x0C");
                break;
        }
    }
    return lines;
}

std::vector<std::string> WrappedLines(std::string_view text, std::size_t width) {
    // A width of 0 would remove nothing on each pass and loop forever.
    if (width == 0) width = 1;
    const std::size_t end = text.find_last_not_of(' ');
    text = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
    std::vector<std::string> lines;
    while (text.size() > width) {
        // The last blank that fits, with a word before it on this line.
        std::size_t cut = text.rfind(' ', width);
        const std::size_t firstWord = text.find_first_not_of(' ');
        std::string_view line;
        // A blank inside the leading indent is no break point, so the word is split: "  abcdefgh"
        // at width 5 gives "  abc" and "defgh".
        if (cut == std::string_view::npos || cut < firstWord) {
            line = text.substr(0, width);
            text.remove_prefix(width);
        } else {
            line = text.substr(0, cut);
            text.remove_prefix(cut);
        }
        lines.emplace_back(line.substr(0, line.find_last_not_of(' ') + 1));
        const std::size_t next = text.find_first_not_of(' ');
        text.remove_prefix(next == std::string_view::npos ? text.size() : next);
    }
    // The remainder is added even when empty, so blank text still yields one line.
    lines.emplace_back(text);
    return lines;
}
