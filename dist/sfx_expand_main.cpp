// The program part of a self-expanding archive (HANDBK.EXE, SAMPLS.EXE on the Windows disk):
// it reads the files appended to itself (dist/sfx_archive.h) and writes them, folders and all,
// into the directory it is started in -- not the one it lies in -- naming each as it goes.
// Exit code 0 when every file is written, 1 when the archive is damaged or a file cannot be
// written; a damaged archive writes nothing at all. The command line is not read.
#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "dist/sfx_archive.h"

namespace fs = std::filesystem;

namespace {

// Where this program's own file is, which is where its archive is.
std::optional<fs::path> OwnFile() {
#ifdef _WIN32
    std::wstring name(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return std::nullopt;
        if (length < name.size()) return fs::path(name.substr(0, length));
        name.resize(name.size() * 2);
    }
#else
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return self;
#endif
}

// A path for the screen; one the console's code page cannot show is named by its last part.
std::string Shown(const fs::path& path) {
    try {
        return path.string();
    } catch (const std::exception&) {
        return "the current directory";
    }
}

std::string Native(std::string name) {
    for (char& c : name) {
        if (c == '/') c = static_cast<char>(fs::path::preferred_separator);
    }
    return name;
}

}  // namespace

int main() {
    const auto self = OwnFile();
    const std::string me = self ? Shown(self->filename()) : std::string("archive");
    const auto fail = [&me](const std::string& why) {
        std::cerr << me << ": " << why << "\n" << me << ": the archive could not be expanded\n";
        return 1;
    };
    if (!self) return fail("cannot find its own program file");
    std::ifstream in(*self, std::ios::binary);
    if (!in) return fail("cannot read its own program file");
    const std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const sfx::Unpacked archive = sfx::Unpack(image);
    if (!archive.ok) return fail(archive.error);
    std::error_code error;
    const fs::path here = fs::current_path(error);
    if (error) return fail("cannot tell the current directory");
    std::cout << me << ": expanding into " << Shown(here) << "\n";
    const sfx::Expanded expanded = sfx::Expand(
        archive.entries, here, [](const std::string& name) { std::cout << Native(name) << "\n"; });
    std::cout.flush();
    if (!expanded.ok) return fail(expanded.error);
    return 0;
}
