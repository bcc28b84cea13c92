// A small real writer for the replace-order test: writes two lines to the file named by its
// first argument through os::TextFile, with a named temporary file when the second is "named".
#include <cstring>

#include "platform/os/text_file.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (argc > 2 && std::strcmp(argv[2], "named") == 0) os::UseNamedTemporariesForTesting(true);
    os::TextFile file;
    if (!file.OpenWrite(argv[1])) return 1;
    file.WriteLine("first line");
    file.WriteLine("second line");
    file.Close();
    return 0;
}
