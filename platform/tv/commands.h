// Command numbers of the framework. Applications use their own numbers from 100 up; the
// framework's private broadcasts live between 50 and 99 (51-69 core, 70-99 the controls).
#pragma once
#include <cstdint>

namespace tv {

enum : std::uint16_t {
    cmValid = 0,  // asked of a view before it is used (valid(cmValid))
    cmQuit = 1,
    cmError = 2,
    cmMenu = 3,
    cmClose = 4,
    cmZoom = 5,
    cmResize = 6,
    cmNext = 7,
    cmPrev = 8,
    cmOK = 10,
    cmCancel = 11,
    cmYes = 12,
    cmNo = 13,
    cmDefault = 14,  // broadcast: the default button presses itself
    cmTile = 25,
    cmCascade = 26,

    // Broadcasts of the framework.
    cmReceivedFocus = 51,      // infoPtr: the view that got the focus
    cmReleasedFocus = 52,      // infoPtr: the view that lost it
    cmCommandSetChanged = 53,  // enableCommand/disableCommand changed something
    cmScrollBarChanged = 54,   // infoPtr: the TScrollBar whose value changed
    cmScrollBarClicked = 55,   // infoPtr: the TScrollBar clicked
    cmSelectWindowNum = 56,    // infoPtr: points to an int, the window number wanted
    cmGrabDefault = 57,        // a non-default button took the focus: it now answers Enter
    cmReleaseDefault = 58,     // ... and gave it back
    cmCanTakeHotKey = 59,      // reserved for hot-key arbitration
    cmKeyBurst = 60,           // a burst of digits ended by Enter (a scanner); infoPtr: the
                               // digits, a const std::string*; see TProgram::keyBurstGapMs
};

// Ranges: commands 0-255 can be disabled (TProgram::disableCommand); so can any other number.
}  // namespace tv
