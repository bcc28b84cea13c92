// Everything the program keeps for the whole run, in one place owned by main(); the operations
// take it by reference, so a test can start from a fresh one.
#pragma once
#include <cstdint>

#include "items/item_files.h"
#include "items/till_state.h"
#include "printing/print_queue.h"
#include "settings/settings.h"

struct TRallyState {
    TSettings settings;                    // KESBO.CFG, PRINTER.CFG and LastItemNumber
    bool EditMode = false;                 // Edit Item (true) or Check Item (false) in progress
    ItemRecord itemRecord;                 // the item last registered or looked at
    SaleRecord saleRecord;                 // the sale last recorded or looked at
    PrintQueue printQueue;                 // lines waiting for the printer
    std::int16_t itemListWindowCount = 0;  // number of the last item list window opened
    TillState till;                        // this till's name and whose record file is whose
};
