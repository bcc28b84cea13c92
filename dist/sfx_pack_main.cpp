// kesbo-sfxpack PROGRAM DIR OUTPUT: writes OUTPUT, the expanding PROGRAM with every file below
// DIR appended (dist/sfx_archive.h), so that started it writes those files into the directory it
// is started in. A tool of the build machine, whichever host the programs are built for.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "dist/sfx_archive.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: kesbo-sfxpack PROGRAM DIR OUTPUT\n";
        return 2;
    }
    const auto program = sfx::ReadFile(argv[1]);
    if (!program) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    const sfx::Unpacked files = sfx::Collect(argv[2]);
    if (!files.ok || files.entries.empty()) {
        std::cerr << argv[2] << ": " << (files.ok ? "holds no files" : files.error) << "\n";
        return 1;
    }
    const sfx::Packed packed = sfx::Pack(files.entries);
    if (!packed.ok) {
        std::cerr << argv[2] << ": " << packed.error << "\n";
        return 1;
    }
    // Written aside and renamed, so a build that stops half way leaves no half archive behind.
    const std::string output = argv[3];
    const std::string partial = output + ".partial";
    const bool written = sfx::WriteFile(partial, *program + packed.bytes);
    std::error_code error;
    if (written) {
        fs::permissions(partial, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add, error);
        fs::rename(partial, output, error);
    }
    if (!written || error) {
        std::remove(partial.c_str());
        std::cerr << output << ": cannot be written\n";
        return 1;
    }
    return 0;
}
