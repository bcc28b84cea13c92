// The Windows spooler's printer state (PRINTER_STATUS_* bits) as the PC BIOS status byte:
// off line, paused or gone 0x00; out of paper 0x38; another fault needing a hand 0x18; else
// ready 0x90.
#pragma once
#include <cstdint>

namespace os {

std::uint8_t BiosStatusFromSpooler(unsigned long status);

}  // namespace os
