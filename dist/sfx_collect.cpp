// The packer's side of the archives: the files of a folder gathered into entries. Kept apart
// from sfx_archive.cpp so the expanding program, which never gathers, carries none of it.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "dist/sfx_archive.h"

namespace sfx {

namespace fs = std::filesystem;

Unpacked Collect(const fs::path& dir) {
    Unpacked result;
    std::error_code error;
    for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = fs::relative(it->path(), dir).generic_string();
        if (it->is_symlink()) return {false, {}, name + ": not a plain file"};
        if (it->is_directory()) continue;
        if (!it->is_regular_file()) return {false, {}, name + ": not a plain file"};
        const std::u8string path = it->path().u8string();
        auto bytes = ReadFile(std::string(path.begin(), path.end()));
        if (!bytes) return {false, {}, name + ": cannot be read"};
        result.entries.push_back({name, std::move(*bytes)});
    }
    if (error) return {false, {}, dir.string() + ": " + error.message()};
    std::sort(result.entries.begin(), result.entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    result.ok = true;
    return result;
}

}  // namespace sfx
