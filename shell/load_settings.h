// The start of the program on the plain console, before the full-screen interface exists:
// the settings files are read or created, a missing accounts file is created, and the item
// file directory is scanned for the highest item number in use.
#pragma once
#include <cstdint>
#include <functional>

#include "items/till_state.h"
#include "printing/print_queue.h"
#include "settings/settings.h"

// The pauses that let the operator read the start-up messages; tests pass their own.
using DelayFunction = std::function<void(int milliseconds)>;

// True when the program goes on. False after a console message saying which settings file
// could be neither read nor created, or that a wipe of the item file directory was stopped
// half-way (WIPER finishes or undoes it); the program then ends with exit code 0.
// The queue is emptied; the caller clears the rest of the run's state.
// With a till, the till of this program is opened (OpenTill), and an operation that a till stopped half-way
// (JOURNAL.KES in the item directory) is finished or undone before the scan, and each is told on the console,
// which then waits for a key so the operator can read them.
bool LoadSettings(TSettings& settings, PrintQueue& queue, const DelayFunction& delay = {},
                  TillState* till = nullptr);

// Sets lastItemNumber to the highest n from 1 to 500 that has an item file or a reclaim file
// (0 when none has), writing each such n and two blanks on the console.
void ScanItemFiles(TSettings& settings);
