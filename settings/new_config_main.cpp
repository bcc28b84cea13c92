// kesbo-newcfg: writes a stall's first "KESBO.CFG" with the settings' own writer, so that
// scripts need no second copy of the file's layout or of the password storage.
//
//   kesbo-newcfg [--printing-on] FILE
//
// FILE gets what the program's own first start writes (the default password, stored), with
// printing switched on when asked. Exit code 0 when written; 1 for a command line it does not
// understand; 2 when FILE cannot be created.
#include <cstdio>
#include <string_view>

#include "settings/default_password.h"
#include "settings/password.h"
#include "settings/settings.h"

int main(int argc, char** argv) {
    bool printingOn = false;
    const char* fileName = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--printing-on" && !printingOn) {
            printingOn = true;
        } else if (!argument.starts_with("-") && fileName == nullptr) {
            fileName = argv[i];
        } else {
            fileName = nullptr;
            break;
        }
    }
    if (fileName == nullptr) {
        std::fputs("usage: kesbo-newcfg [--printing-on] FILE\n", stderr);
        return 1;
    }
    TConfig config = NewConfigFile(DefaultConfig(StorePassword(DefaultPassword())));
    if (printingOn) config.UsePrinter = static_cast<std::uint16_t>(TPrinterUse::On);
    if (!SaveConfigAs(fileName, config)) {
        std::fprintf(stderr, "kesbo-newcfg: cannot create %s\n", fileName);
        return 2;
    }
    return 0;
}
