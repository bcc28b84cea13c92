// Makes and checks stored password forms from the command line, so a test can carry a form
// between hosts: "password_form store PASSWORD" writes the stored form of PASSWORD;
// "password_form check FORM PASSWORD" exits 0 when PASSWORD matches FORM, 1 when not.
#include <cstdio>
#include <cstring>

#include "settings/password.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "store") == 0) {
        std::printf("%s\n", StorePassword(argv[2]).c_str());
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "check") == 0) return CheckPassword(argv[2], argv[3]) ? 0 : 1;
    std::fputs("usage: password_form store PASSWORD | check FORM PASSWORD\n", stderr);
    return 2;
}
