#include "platform/os/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/os/cp437.h"
#include "platform/os/fatal.h"

namespace os {
namespace {

std::optional<std::string>& StartDirectory() {
    static std::optional<std::string> dir;
    return dir;
}

const std::string& StartDirectoryNow() {
    auto& dir = StartDirectory();
    if (!dir) {
        char buffer[4096];
        dir = ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
    }
    return *dir;
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = LowerAscii(c);
    return key;
}

// The listing of one directory, kept until the directory itself changes. The directory's
// identity is part of the check, so a chdir or a directory replaced under the same name does
// not reuse an old listing.
struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    bool settled = false;  // false: read too soon after a change to trust the time stamp
    std::chrono::steady_clock::time_point readAt{};
    std::chrono::steady_clock::duration readCost{};
    std::vector<std::string> names;
    std::unordered_set<std::string> exact;
    std::unordered_map<std::string, std::string> byLowerName;  // first entry of each folded name
};

std::unordered_map<std::string, Listing>& Cache() {
    static auto* cache = new std::unordered_map<std::string, Listing>();
    return *cache;
}

long long Nanoseconds(const timespec& t) {
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// File systems stamp a directory from a coarse clock: a few milliseconds on most, two seconds
// on FAT. A change in the same tick as our read leaves the stamp unchanged, so a listing read
// within this margin of the directory's last change is not trusted on its own: lookups in it
// test the name itself, and it is read again once the margin has passed.
constexpr long long kSettleMarginNs = 3000LL * 1000000LL;

long long RealTimeNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

bool IsSettled(const timespec& modified) { return RealTimeNow() - Nanoseconds(modified) > kSettleMarginNs; }

bool ReadListing(const std::string& dir, const struct stat& info, Listing& listing) {
    const bool settled = IsSettled(info.st_mtim);  // judged before reading: later is too late
    const auto started = std::chrono::steady_clock::now();
    DIR* handle = ::opendir(dir.c_str());
    if (!handle) return false;
    listing = Listing{};
    listing.device = info.st_dev;
    listing.inode = info.st_ino;
    listing.modified = info.st_mtim;
    listing.settled = settled;
    while (const dirent* entry = ::readdir(handle)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        listing.byLowerName.emplace(LowerKey(name), name);
        listing.exact.insert(name);
        listing.names.push_back(std::move(name));
    }
    ::closedir(handle);
    listing.readAt = std::chrono::steady_clock::now();
    listing.readCost = listing.readAt - started;
    return true;
}

// A directory that another till keeps changing (a file every few milliseconds) would be read
// whole at nearly every look-up of a burst such as a redraw of the item list. Inside a burst,
// between two readings of a listing at least this much time passes, and at least fifty times
// what the last reading cost, so reading costs no more than a small share of the time whatever
// the directory's size. Meanwhile the old listing is not trusted on its own: each name asked
// for is checked on the disk, which keeps every answer current; only a name that appeared
// meanwhile in another letter case waits for the next reading.
constexpr auto kLeastRereadPause = std::chrono::milliseconds(200);
constexpr int kRereadCostFactor = 50;

int& BurstDepth() {
    static int depth = 0;
    return depth;
}

bool ReadTooRecently(const Listing& listing) {
    if (BurstDepth() == 0) return false;
    const auto pause = std::max<std::chrono::steady_clock::duration>(kLeastRereadPause,
                                                                     listing.readCost * kRereadCostFactor);
    return std::chrono::steady_clock::now() - listing.readAt < pause;
}

// The listing of a host directory, read again when the directory changed or when an unsettled
// listing has become old enough to settle; nullptr when it cannot be read.
const Listing* ListingOf(const std::string& dir) {
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
    auto& cache = Cache();
    auto found = cache.find(dir);
    if (found != cache.end()) {
        const Listing& l = found->second;
        const bool unchanged = l.device == info.st_dev && l.inode == info.st_ino &&
                               Nanoseconds(l.modified) == Nanoseconds(info.st_mtim);
        if (unchanged && (l.settled || !IsSettled(l.modified))) return &l;
        const bool sameDirectory = l.device == info.st_dev && l.inode == info.st_ino;
        if (!unchanged && sameDirectory && ReadTooRecently(l)) {
            found->second.settled = false;
            return &found->second;
        }
    } else {
        found = cache.emplace(dir, Listing{}).first;
    }
    if (!ReadListing(dir, info, found->second)) {
        cache.erase(found);
        return nullptr;
    }
    return &found->second;
}

bool NameExists(const std::string& dir, const std::string& name) {
    struct stat info {};
    return ::lstat((dir.back() == '/' ? dir + name : dir + "/" + name).c_str(), &info) == 0;
}

// The entry of `dir` that `name` stands for: itself when it is there, else the first entry
// equal to it ignoring letter case; nullopt when there is none. An unsettled listing may miss
// the latest change, so its answers are checked against the directory itself.
std::optional<std::string> FindEntry(const std::string& dir, const Listing& listing,
                                     const std::string& name) {
    const auto folded = listing.byLowerName.find(LowerKey(name));
    if (listing.settled) {
        if (listing.exact.count(name) != 0) return name;
        if (folded != listing.byLowerName.end()) return folded->second;
        return std::nullopt;
    }
    if (NameExists(dir, name)) return name;
    if (folded != listing.byLowerName.end() && NameExists(dir, folded->second)) return folded->second;
    return std::nullopt;
}

void Forget(const std::string& hostPath) {
    const auto slash = hostPath.rfind('/');
    std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash);
    if (dir.empty()) dir = "/";
    Cache().erase(dir);
}

std::string JoinPath(const std::string& dir, std::string_view name) {
    if (dir.empty()) return std::string(name);
    if (dir.back() == '/') return dir + std::string(name);
    return dir + "/" + std::string(name);
}

// The name of `component` inside host directory `dir`: the matching entry, else the
// component as given.
std::string MatchComponent(const std::string& dir, const std::string& component) {
    if (component == "." || component == "..") return component;
    const std::string where = dir.empty() ? std::string(".") : dir;
    const Listing* listing = ListingOf(where);
    if (!listing) return component;
    return FindEntry(where, *listing, component).value_or(component);
}

struct SplitPath {
    std::string base;  // host directory the rest hangs from ("" = current directory)
    std::string rest;  // "/"-separated, host characters
};

SplitPath Split(std::string_view dosPath) {
    std::string text = Cp437ToUtf8KeepControls(dosPath);
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    SplitPath split;
    const bool hasDrive = text.size() >= 2 && text[1] == ':' &&
                          ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    if (hasDrive) {
        const char drive = static_cast<char>(text[0] & ~0x20);
        const std::string variable = std::string("KESBO_DRIVE_") + drive;
        const char* mapped = std::getenv(variable.c_str());
        split.base = (mapped && *mapped) ? std::string(mapped) : StartDirectoryNow();
        split.rest = text.substr(2);
    } else if (!dosPath.empty() && dosPath[0] == '\\') {
        // "\DATA" is the root of the current drive, which is the start directory like an
        // unmapped "C:"; an empty item file path thus keeps the item files there, not at the
        // root of the host's file system. A host path starts with "/" instead.
        split.base = StartDirectoryNow();
        split.rest = text.substr(1);
    } else if (!text.empty() && text[0] == '/') {
        split.base = "/";
        split.rest = text.substr(1);
    } else {
        split.rest = text;
    }
    return split;
}

std::vector<std::string> Components(const std::string& rest) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= rest.size()) {
        const auto slash = rest.find('/', start);
        const auto end = slash == std::string::npos ? rest.size() : slash;
        if (end > start) parts.push_back(rest.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// The host directory and the last component of a DOS path, the directory resolved.
struct ResolvedParent {
    std::string dir;   // "" = current directory
    std::string last;  // as given; "" when the path names a drive or directory with nothing after
};

ResolvedParent ResolveParent(std::string_view dosPath) {
    const SplitPath split = Split(dosPath);
    const auto parts = Components(split.rest);
    ResolvedParent result{split.base, ""};
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        result.dir = JoinPath(result.dir, MatchComponent(result.dir, parts[i]));
    }
    if (!parts.empty()) result.last = parts.back();
    return result;
}

bool Fail(int& error, int missingNumber) {
    error = errno == ENOENT ? missingNumber : DosErrorFromErrno(errno);
    return false;
}

bool ParentExists(const std::string& hostPath) {
    const auto slash = hostPath.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    struct stat info {};
    return ::stat(hostPath.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

LookupBurst::LookupBurst() { ++BurstDepth(); }
LookupBurst::~LookupBurst() { --BurstDepth(); }

void SetStartDirectory(std::string hostDir) { StartDirectory() = std::move(hostDir); }

void ForgetDirectoryCache() { Cache().clear(); }

bool SameFileOnDisk(const std::string& hostA, const std::string& hostB) {
    struct stat a {
    }, b{};
    return ::stat(hostA.c_str(), &a) == 0 && ::stat(hostB.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

std::string HostPath(std::string_view dosPath) {
    const ResolvedParent parent = ResolveParent(dosPath);
    if (parent.last.empty()) return parent.dir.empty() ? std::string(".") : parent.dir;
    return JoinPath(parent.dir, MatchComponent(parent.dir, parent.last));
}

bool EntryExists(std::string_view dosPath) {
    const ResolvedParent parent = ResolveParent(dosPath);
    const std::string dir = parent.dir.empty() ? std::string(".") : parent.dir;
    if (parent.last.empty()) {
        struct stat info {};
        return ::stat(dir.c_str(), &info) == 0;
    }
    if (parent.last == "." || parent.last == "..") {
        struct stat info {};
        return ::stat(JoinPath(dir, parent.last).c_str(), &info) == 0;
    }
    const Listing* listing = ListingOf(dir);
    if (!listing) return false;
    if (!HasWildcard(parent.last)) return FindEntry(dir, *listing, parent.last).has_value();
    if (!listing->settled) {
        Cache().erase(dir);  // a pattern needs every name: read the directory as it is now
        listing = ListingOf(dir);
        if (!listing) return false;
    }
    // DOS reads "*.*" as every name, with or without an extension.
    const std::string pattern = parent.last == "*.*" ? std::string("*") : parent.last;
    for (const auto& name : listing->names) {
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) return true;
    }
    return false;
}

bool MakeDirectory(std::string_view dosPath, int& error) {
    const std::string path = HostPath(dosPath);
    // DOS calls every missing directory "path not found" (3).
    if (::mkdir(path.c_str(), 0777) != 0) return Fail(error, 3);
    Forget(path);
    error = 0;
    return true;
}

bool ChangeDirectory(std::string_view dosPath, int& error) {
    const std::string path = HostPath(dosPath);
    if (::chdir(path.c_str()) != 0) return Fail(error, 3);
    error = 0;
    return true;
}

bool RemoveFile(std::string_view dosPath, int& error) {
    const std::string path = HostPath(dosPath);
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = 5;  // DOS never deletes a directory as a file
        return false;
    }
    if (::unlink(path.c_str()) != 0) return Fail(error, ParentExists(path) ? 2 : 3);
    Forget(path);
    error = 0;
    return true;
}

std::optional<FileIdentity> IdentityOf(std::string_view dosPath) {
    const std::string path = HostPath(dosPath);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.file = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::int64_t>(info.st_size);
    identity.modifiedNs = Nanoseconds(info.st_mtim);
    identity.regular = S_ISREG(info.st_mode);
    return identity;
}

std::optional<std::vector<std::string>> ReadEntryNames(std::string_view dosDirectory) {
    DIR* handle = ::opendir(HostPath(dosDirectory).c_str());
    if (!handle) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(handle)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(handle);
    return names;
}

std::vector<std::string> EntryNames(std::string_view dosDirectory) {
    return ReadEntryNames(dosDirectory).value_or(std::vector<std::string>{});
}

bool IsDirectory(std::string_view dosPath) {
    struct stat info {};
    return ::lstat(HostPath(dosPath).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

bool NoHardLinks(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// The new name reaches the disk before the operation goes on (as the writers do for theirs).
void SyncDirectoryOf(const std::string& hostPath) {
    const auto slash = hostPath.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : hostPath.substr(0, slash));
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

PlaceResult PlaceNewFile(std::string_view stagingPath, std::string_view targetPath, int& error) {
    const std::string staging = HostPath(stagingPath);
    const std::string target = HostPath(targetPath);
    error = 0;
    if (::link(staging.c_str(), target.c_str()) == 0) {
        ::unlink(staging.c_str());
        SyncDirectoryOf(target);
        return PlaceResult::Placed;
    }
    if (errno == EEXIST) return PlaceResult::TargetExists;
    if (!NoHardLinks(errno)) {
        error = DosErrorFromErrno(errno);
        return PlaceResult::Failed;
    }
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0) return PlaceResult::TargetExists;
    if (::rename(staging.c_str(), target.c_str()) != 0) {
        error = DosErrorFromErrno(errno);
        return PlaceResult::Failed;
    }
    SyncDirectoryOf(target);
    return PlaceResult::Placed;
}

bool ReplaceWithFile(std::string_view stagingPath, std::string_view targetPath, int& error) {
    const std::string staging = HostPath(stagingPath);
    const std::string target = HostPath(targetPath);
    if (::rename(staging.c_str(), target.c_str()) != 0) return Fail(error, 2);
    SyncDirectoryOf(target);
    error = 0;
    return true;
}

}  // namespace os
