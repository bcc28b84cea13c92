// What a stop from outside does to the wiper: Ctrl+C, Ctrl+Break, a hang-up, a closed console
// window. At the password prompt a stop ends the program as usual, but gives the console back
// first (the password is read with echo off). While files are being moved a stop waits: stopped
// half-way, some files would be in the archive and some not. (A stop that cannot wait, the power
// or a kill, leaves the journal.) stops.cpp serves this on POSIX, win32/stops.cpp on Windows.
#pragma once

namespace companions {

// From now on a stop restores the console as it is now, starts a new line and ends the program
// the way that stop ends it anyway.
void GuardConsoleAtStops();

// Between the two, stops wait; ReleaseStops takes any that came meanwhile (and so may not
// return). Not nested.
void HoldStops();
void ReleaseStops();

}  // namespace companions
