// DOS-form paths ("C:\KESBO\DATA\ITEM12.INF") on the host file system.
// Names match regardless of letter case, as on DOS: an exact match wins, else the first
// case-insensitive one among the existing entries; a component that does not exist keeps
// the name as given, so new files get exactly the name the program chose.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// "\" becomes "/"; a leading "X:" becomes the directory named by KESBO_DRIVE_X (X upper-cased),
// else the start directory; "C:" alone names that directory itself. A path without a drive is
// used as it stands (relative to the current directory, or absolute).
// Windows: drive letters are real, and a file named directly in a drive's root ("C:\ITEM1.INF",
// as the item directory "C:" and a file name make it) is in that drive's current directory.
// Directory listings used for matching are cached per directory and read again only when the
// directory's modification time changes.
std::string HostPath(std::string_view dosPath);

// The directory that stands for a drive without its own KESBO_DRIVE_X; default: the current
// directory at first use.
void SetStartDirectory(std::string hostDir);

// While one lives, look-ups belong to one burst (a redraw of many rows): a directory that keeps
// changing is not read whole again for each of them, its names are checked one by one instead.
class LookupBurst {
public:
    LookupBurst();
    ~LookupBurst();
    LookupBurst(const LookupBurst&) = delete;
    LookupBurst& operator=(const LookupBurst&) = delete;
};

// True when a directory entry of any kind (file, directory, ...) matches the name.
bool EntryExists(std::string_view dosPath);

// One level; on failure error is set to the DOS-style number (see DosErrorFromErrno).
bool MakeDirectory(std::string_view dosPath, int& error);
bool ChangeDirectory(std::string_view dosPath, int& error);
bool RemoveFile(std::string_view dosPath, int& error);

// True when both host paths name one existing file, however spelt ("DATA/../X", a link).
bool SameFileOnDisk(const std::string& hostA, const std::string& hostB);

// What tells one version of a file from another: a file written again (replaced through a
// new file, as every writer here does) gets a new identity even when its bytes are the same.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;  // inode, or the file index on Windows
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    bool regular = false;  // a plain file, not a directory or anything else
    bool operator==(const FileIdentity&) const = default;
};
// nullopt when no entry matches the name.
std::optional<FileIdentity> IdentityOf(std::string_view dosPath);

// The names in a directory as it is now (read afresh, not from the cache); empty when it
// cannot be read.
std::vector<std::string> EntryNames(std::string_view dosDirectory);
// The same, nullopt when the directory cannot be read (it does not exist, or is no directory).
std::optional<std::vector<std::string>> ReadEntryNames(std::string_view dosDirectory);
// True for a directory itself; a link to one (a reparse point on Windows) is not one.
bool IsDirectory(std::string_view dosPath);

enum class PlaceResult { Placed, TargetExists, Failed };
// Gives the finished file `stagingPath` the name `targetPath` only when no entry of that name
// exists, in one step that no other process can come between (a hard link, then the staging
// name removed). Where the file system has no hard links it falls back to a rename after a
// check, which the callers' lock makes safe among tills. On Failed, error is set.
PlaceResult PlaceNewFile(std::string_view stagingPath, std::string_view targetPath, int& error);
// Gives the finished file `stagingPath` the name `targetPath`, replacing any file of that name.
bool ReplaceWithFile(std::string_view stagingPath, std::string_view targetPath, int& error);

// Forgets every cached listing (tests; after the program changes directory trees wholesale).
void ForgetDirectoryCache();

}  // namespace os
