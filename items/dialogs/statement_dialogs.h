// The dialogs of an owner's statement at the desk: choosing the owner from the list of owners,
// the statement itself with what the desk does from it, the confirmation before the unsold
// items are handed back, and the edit password before a Paid mark is taken back. The shell
// (shell/statement_commands.cpp) does the work between them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tv/dialog.h"
#include "platform/tv/scroller.h"

namespace tv {
class TButton;
class TInputLine;
class TPasswordLine;
class TScrollBar;
}  // namespace tv

// What the statement's buttons end it with, besides cmCancel (" ~C~lose " and Esc).
enum : std::uint16_t {
    cmStatementHandBack = 1210,
    cmStatementPaid = 1211,
    cmStatementPrint = 1212,
    cmStatementUndoPaid = 1213,
};

// Lines of text in a scrolling pane of a dialog.
class TTextPane : public tv::TScroller {
public:
    TTextPane(const tv::TRect& bounds, tv::TScrollBar* vScrollBar, std::vector<std::string> lines);
    void draw() override;
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// " Owner Statement ", the first step: the owners on the register listed (callsign, name, the
// amount due, and "paid" for an owner paid at the desk), and the owner typed, by callsign or
// by name, in letter case as it comes.
class TOwnerPickDialog : public tv::TDialog {
public:
    explicit TOwnerPickDialog(std::vector<std::string> ownerRows);

    std::string owner() const;

    tv::TInputLine* ownerLine = nullptr;
    TTextPane* list = nullptr;
    tv::TButton* okButton = nullptr;
};

// " Owner Statement ": one owner's statement, with " ~H~and Back Unsold " (only while an item is
// on sale), " ~P~aid " or " ~U~ndo Paid " (as the owner is marked), " P~r~int " (with printing
// on) and " ~C~lose ".
struct StatementButtons {
    bool handBack = false;
    bool paid = false;  // the owner is marked paid: Undo Paid instead of Paid
    bool print = false;
};
class TOwnerStatementDialog : public tv::TDialog {
public:
    TOwnerStatementDialog(std::vector<std::string> lines, const StatementButtons& buttons);
    void handleEvent(tv::TEvent& event) override;

    TTextPane* pane = nullptr;
    tv::TButton* handBackButton = nullptr;  // null when nothing is on sale
    tv::TButton* paidButton = nullptr;      // Paid, or Undo Paid
    tv::TButton* printButton = nullptr;     // null with printing off
    tv::TButton* closeButton = nullptr;
};

// " Hand Back Unsold ": the items to hand back, " ~Y~es " (cmYes) and " ~N~o " (cmNo, the default).
class THandBackDialog : public tv::TDialog {
public:
    explicit THandBackDialog(const std::string& text);
    tv::TButton* noButton = nullptr;
};

// " Undo Paid ": the edit password, " ~O~K ".
class TUndoPaidDialog : public tv::TDialog {
public:
    TUndoPaidDialog();
    tv::TPasswordLine* passwordLine = nullptr;
    tv::TButton* okButton = nullptr;
};
