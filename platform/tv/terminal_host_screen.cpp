// The host screen on Linux: the terminal.
#include "platform/tv/host_screen.h"
#include "platform/tv/terminal_screen.h"

namespace tv {

std::unique_ptr<TScreenBackend> openHostScreen(std::string* error) { return TTerminalScreen::open(error); }

}  // namespace tv
