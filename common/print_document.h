// A document for the printer (a ticket, a receipt, a copy of the questionnaire): its text lines
// in code page 437 and the elements a printer may print in its own way. The printer profile
// (printing/printer_profile.h) turns a document into what goes to the kind of printer; the
// plain text printer's lines are given here, as every kind of printer starts from them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct PrintElement {
    enum class Kind {
        Line,     // a line of text
        Rule,     // a line across the paper
        Tear,     // where the paper is parted: between the owner's half and the item's half
        Barcode,  // the item number (`text`, digits) as Code 128
        End,      // the end of the document: a form feed, a cut, the end of a page
    };
    Kind kind = Kind::Line;
    std::string text;
};

class PrintDocument {
public:
    void Line(std::string_view text) { Add(PrintElement::Kind::Line, text); }
    void Rule() { Add(PrintElement::Kind::Rule, {}); }
    void Tear() { Add(PrintElement::Kind::Tear, {}); }
    void Barcode(std::string_view digits) { Add(PrintElement::Kind::Barcode, digits); }
    void End() { Add(PrintElement::Kind::End, {}); }

    const std::vector<PrintElement>& Elements() const { return elements_; }

private:
    void Add(PrintElement::Kind kind, std::string_view text) {
        elements_.push_back({kind, std::string(text)});
    }
    std::vector<PrintElement> elements_;
};

// The width of a plain text printer's line, in characters: the rule and the tear are this
// many dashes.
inline constexpr int kTextPrinterColumns = 80;

// The lines a plain text printer prints: each text line as it is, a rule and a tear as a line of
// 80 dashes, no barcode, and at the end a line holding the form-feed character when
// `formFeedAtEnd` (PRINTER.CFG's FormFeed is 0).
std::vector<std::string> TextPrinterLines(const PrintDocument& document, bool formFeedAtEnd);

// `text` laid out in lines of at most `width` characters, broken at blanks (the blanks at a
// break are dropped); only a word longer than the whole width is broken inside. Blanks at the
// start of the text stay; an empty text is one empty line.
std::vector<std::string> WrappedLines(std::string_view text, std::size_t width);
