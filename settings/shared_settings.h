// Settings shared by tills started in one directory: they all read and write the one KESBO.CFG
// and PRINTER.CFG there. Each till remembers what each file held when it last read or wrote it.
// A field that differs in the file from that is another till's later change, which this till
// takes up before its next operation (RefreshSettings). A change of this till is written at
// once over the file as it is now: its own fields go in, every other field keeps what the file
// holds, so no till ever puts an older value back over a newer one, at a change or at the end.
// A field that differs only in memory (a change whose save failed, the organiser's name of a
// first start, a password kept in the clear by an old file) is this till's, written at its next
// save, unless another till changes that field first.
#pragma once
#include <functional>
#include <optional>

#include "settings/config.h"
#include "settings/settings.h"

// The lock file the tills of one start directory take while one of them writes a settings file:
// the one the item files are locked with when they are kept in the start directory, as they
// are by default. The settings files themselves are never held open.
inline constexpr std::string_view kSettingsLockName = "KESBO.LCK";

// After the start-up loading: the files as they are now are the ones this till has seen.
void NoteSettingsOnDisk(TSettings& settings);

// Takes up every field another till changed in either file since this till last looked. A file
// that is missing, unreadable or damaged (line 5 or line 1 of PRINTER.CFG no number) is passed
// over: the settings in memory stay. True when a setting changed.
bool RefreshSettings(TSettings& settings);

// One change of KESBO.CFG by this till, under the settings lock: the other tills' changes are
// taken up first, then `change` is made in memory (in force whether or not the file can be
// written), then the file is written. False when it cannot be created, or when another till
// held its lock for the whole wait. An empty change writes this till's own fields only (the
// end of the program).
bool SaveConfigChange(TSettings& settings, const std::function<void(TConfig&)>& change = {});
// The same for PRINTER.CFG.
bool SavePrinterChange(TSettings& settings, const std::function<void(TPrinterConfig&)>& change = {});

// The fields of `after` that differ from `before` (what a dialog was filled with), set in
// `config`: what an operator left as it was is not taken as a change.
void TakeChangedFields(TConfig& config, const TConfig& before, const TConfig& after);
void TakeChangedFields(TPrinterConfig& printer, const TPrinterConfig& before, const TPrinterConfig& after);
