// wiper (WIPER.EXE): archives an event's record files and resets the accounts. Run in the
// installation directory; it reads no command line.
#include "companions/wiper.h"
#include "platform/os/clock.h"
#include "platform/os/console.h"

int main() {
    const int code = companions::RunWiper(os::Now());
    os::console::Flush();
    return code;
}
