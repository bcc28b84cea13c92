// The program part of a self-expanding archive (HANDBK.EXE, SAMPLS.EXE on the Windows disk):
// it reads the files appended to itself (dist/sfx_archive.h) and writes them, folders and all,
// into the directory it is started in -- not the one it lies in -- naming each as it goes.
// Exit code 0 when every file is written, 1 when the archive is damaged or a file cannot be
// written; a damaged archive writes nothing at all. The command line is not read.
// It keeps to C's stdio and the host's own calls to stay small: it is copied into every archive.
#ifdef _WIN32
#include <windows.h>
#else
#include <limits.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <optional>
#include <string>

#include "dist/sfx_archive.h"

namespace {

#ifdef _WIN32
std::string Utf8(const std::wstring& wide) {
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), length, nullptr, nullptr);
    text.pop_back();
    return text;
}
#endif

// Where this program's own file is, which is where its archive is; UTF-8.
std::optional<std::string> OwnFile() {
#ifdef _WIN32
    std::wstring name(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return std::nullopt;
        if (length < name.size()) return Utf8(name.substr(0, length));
        name.resize(name.size() * 2);
    }
#else
    char name[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", name, sizeof name);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof name) return std::nullopt;
    return std::string(name, static_cast<std::size_t>(length));
#endif
}

std::optional<std::string> CurrentDirectory() {
#ifdef _WIN32
    const DWORD length = ::GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return std::nullopt;
    std::wstring name(length, L'\0');
    if (::GetCurrentDirectoryW(length, name.data()) != length - 1) return std::nullopt;
    name.pop_back();
    return Utf8(name);
#else
    char name[PATH_MAX];
    if (::getcwd(name, sizeof name) == nullptr) return std::nullopt;
    return std::string(name);
#endif
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A stored name the way this host writes paths.
std::string Native(std::string name) {
#ifdef _WIN32
    for (char& c : name) {
        if (c == '/') c = '\\';
    }
#endif
    return name;
}

}  // namespace

int main() {
    const auto self = OwnFile();
    const std::string me = self ? BaseName(*self) : std::string("archive");
    const auto fail = [&me](const std::string& why) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n%s: the archive could not be expanded\n", me.c_str(), why.c_str(),
                     me.c_str());
        return 1;
    };
    if (!self) return fail("cannot find its own program file");
    const auto image = sfx::ReadFile(*self);
    if (!image) return fail("cannot read its own program file");
    const sfx::Unpacked archive = sfx::Unpack(*image);
    if (!archive.ok) return fail(archive.error);
    const auto here = CurrentDirectory();
    if (!here) return fail("cannot tell the current directory");
    std::printf("%s: expanding into %s\n", me.c_str(), here->c_str());
    const sfx::Expanded expanded = sfx::Expand(
        archive.entries, [](const std::string& name) { std::printf("%s\n", Native(name).c_str()); });
    std::fflush(stdout);
    if (!expanded.ok) return fail(expanded.error);
    return 0;
}
