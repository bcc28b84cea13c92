// The screen of the host the program runs on: the terminal (ncursesw) on Linux, the Win32
// console on Windows. A program opens it here without naming either.
#pragma once
#include <memory>
#include <string>

#include "platform/tv/screen_backend.h"

namespace tv {

// nullptr with a reason in *error when the screen cannot be used (not a terminal, no console).
std::unique_ptr<TScreenBackend> openHostScreen(std::string* error = nullptr);

}  // namespace tv
