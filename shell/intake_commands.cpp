// Owner Intake: one owner's items taken in one after another, or a prepared list at once; the
// intake sheet for each owner at the end, and the label sheet when the operator asks.
#include <memory>
#include <string>
#include <vector>

#include "items/dialogs/owner_intake_dialog.h"
#include "items/item_operations.h"
#include "items/owner_intake.h"
#include "items/owner_list.h"
#include "printing/printer_profile.h"
#include "shell/commands.h"

namespace {

// So many problems of a list are shown; the rest are counted.
constexpr std::size_t kProblemsShown = 3;

// A row with neither description nor prices is an Enter pressed once too often, not an item:
// it would be charged for all the same.
bool EmptyRow(const ItemRecord& record) {
    // All three must be empty: a row with only an asking price still goes on to registration. The
    // owner's fields do not count.
    return record.Description.empty() && record.AskingPrice.empty() && record.LowestPrice.empty();
}

// Draws a number, lets RegisterShownItem do the registering, the ticket and the messages, and on
// success adds the item both to taken and to the dialog.
void TakeRow(TCommandHost& host, TRallyState& state, TOwnerIntakeDialog& dialog,
             std::vector<TakenItem>& taken) {
    const ItemRecord record = dialog.record();
    if (EmptyRow(record)) {
        host.ShowMessage("Type the item's description and prices first");
        return;
    }
    // A reference to the shared counter, which RegisterShownItem changes too; a copy would miss
    // its corrections.
    std::int16_t& last = state.settings.lastItemNumber;
    // The sum is an int and is cast back to the counter's 16 bits. With last at 41 the search
    // starts at 42, and goes past it if another till has used it.
    const std::int16_t n =
        NextNumberForTill(state.till, state.settings.config.FilePath, static_cast<std::int16_t>(last + 1));
    commands::ShowNotices(host, state.till);
    // No number was shown yet, so a refused one is not used up.
    if (ItemNumberTooHigh(n)) {
        host.ShowMessage(TooHighMessage());
        return;
    }
    // The counter must stand on n before the call, because RegisterShownItem steps it back by one
    // for some failures: from 41, it goes to 42 and back to 41. Without this line it would end at
    // 40.
    last = n;
    const std::optional<std::int16_t> registered = commands::RegisterShownItem(host, state, n, record);
    // The operator has already been told why, so no second message is shown, and the row is not
    // marked as taken.
    if (!registered) return;
    // The number returned is kept rather than n, since the item moves on when another till took n
    // meanwhile.
    taken.push_back({std::to_string(*registered), record});
    dialog.rowTaken(taken.back().number, record);
}

// Five problems give three lines and "and 2 more"; exactly three give no closing line.
std::string ProblemsMessage(const std::vector<ListProblem>& problems) {
    std::string text = "Nothing of the list is registered:";
    for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i)
        text += "\r" + ListProblemText(problems[i]);
    if (problems.size() > kProblemsShown)
        text += "\rand " + std::to_string(problems.size() - kProblemsShown) + " more";
    return text;
}

void LoadList(TCommandHost& host, TRallyState& state, TOwnerIntakeDialog& dialog,
              std::vector<TakenItem>& taken) {
    const std::string path = dialog.listFile();
    if (path.empty()) {
        host.ShowMessage("Type the name of the list file first");
        return;
    }
    // No value means the file could not be read; an empty file still has a value and goes on to
    // ReadOwnerList.
    const std::optional<std::string> bytes = ReadListFile(path);
    if (!bytes) {
        host.ShowMessage("Cannot read the list file " + path);
        return;
    }
    const OwnerList list = ReadOwnerList(*bytes);
    // One problem is enough to stop the whole list before anything is registered, so the mended
    // file can be loaded again without taking items in twice.
    if (!list.problems.empty()) {
        host.ShowMessage(ProblemsMessage(list.problems));
        return;
    }
    const TConfig& config = state.settings.config;
    const ListRegistration done = RegisterList(state.till, config, state.settings.lastItemNumber, list.items);
    // Taken over whatever the result, since a list that stopped part-way may have used numbers
    // already.
    state.settings.lastItemNumber = done.last;
    commands::ShowNotices(host, state.till);
    // Runs for a list that stopped part-way too: the items that did get in need their tickets and
    // their place in taken, from which the labels and intake sheets are made.
    for (const TakenItem& item : done.registered) {
        commands::PrintItemTicket(state.settings, state.printQueue, item.number, item.record);
        taken.push_back(item);
        dialog.rowTaken(item.number, item.record);
    }
    // Leaves the last item as the current record, as RegisterShownItem does for a single one;
    // back() needs a non-empty vector.
    if (!done.registered.empty()) state.itemRecord = done.registered.back().record;
    if (done.result != RegisterResult::Registered) {
        std::string text = RegisterMessage(done.result, std::to_string(done.number));
        if (done.result == RegisterResult::TooHigh && done.registered.empty())
            text += "\rThe list has " + std::to_string(list.items.size()) + " items";
        // Tells how far the list got, such as "2 of 5 items were registered". The line about the
        // list's length is added only when none got in, so the two never appear together.
        if (!done.registered.empty())
            text += "\r" + std::to_string(done.registered.size()) + " of " +
                    std::to_string(list.items.size()) + " items were registered";
        host.ShowMessage(text);
        return;
    }
    host.ShowMessage(std::to_string(done.registered.size()) + " items registered: " +
                     done.registered.front().number + " to " + done.registered.back().number);
}

void PrintLabels(TCommandHost& host, TRallyState& state, const TOwnerIntakeDialog& dialog,
                 const std::vector<TakenItem>& taken) {
    if (taken.empty()) {
        host.ShowMessage("No item has been taken in yet");
        return;
    }
    const int skip = dialog.labelsToSkip();
    // At least one label of the sheet must remain, so the highest skip is one less than the sheet
    // holds.
    if (skip < 0 || skip >= kLabelsPerSheet) {
        host.ShowMessage("Skip 0 to " + std::to_string(kLabelsPerSheet - 1) + " labels");
        return;
    }
    std::vector<ItemLabel> labels;
    // taken is never emptied while the command runs, so each request prints labels for everything
    // taken in so far, not just what is new.
    for (const TakenItem& item : taken)
        labels.push_back({item.number, item.record.Description, item.record.AskingPrice});
    if (!QueueLabelSheet(state.printQueue, labels, skip, state.settings.connection))
        host.ShowMessage(
            "Label sheets print on an office printer: choose the kind pdf in Printer Connection");
}

}  // namespace

void commands::OwnerIntake(TCommandHost& host, TRallyState& state) {
    const std::string filePath = state.settings.config.FilePath;
    // The lookup holds its own copy of the path, so it does not depend on the settings staying
    // unchanged while the dialog lives.
    auto dialog = std::make_unique<TOwnerIntakeDialog>(
        [filePath](std::string_view callsign) { return KnownOwner(filePath, callsign); });
    std::vector<TakenItem> taken;
    // The same dialog object is run again after each command, and taken lives outside the loop, so
    // both carry over from one round to the next.
    for (bool open = true; open;) {
        switch (host.RunDialog(*dialog)) {
            case cmRegisterRow: TakeRow(host, state, *dialog, taken); break;
            case cmLoadList: LoadList(host, state, *dialog, taken); break;
            case cmLabelSheet: PrintLabels(host, state, *dialog, taken); break;
            default: open = false; break;  // " End ", Esc or the close icon
        }
    }
    dialog.reset();
    // What was registered stays registered however the dialog ends; each owner signs for theirs.
    for (const std::vector<TakenItem>& items : ItemsByOwner(taken))
        QueueDocument(state.printQueue,
                      IntakeSheetDocument(state.settings.config, items.front().record, items),
                      state.settings.printer, state.settings.connection);
}
