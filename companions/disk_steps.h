// The companions' single steps on the host's files, each one either done whole or not at all,
// with the DOS-style error number of a failure: read or write a whole small file, move a file by
// renaming it (never over another), put a directory's latest changes on the disk, and the few
// looks at a directory and its entries that the steps need. Host paths throughout (UTF-8);
// disk_steps.cpp serves them on POSIX, win32/disk_steps.cpp on Windows.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace companions::disk {

std::string Join(const std::string& dir, const std::string& name);

// True when an entry of any kind has this host path (a link counts, wherever it leads).
bool Present(const std::string& hostPath);

// True for a directory itself; a link to one (a reparse point on Windows) is not one.
bool IsDirectory(const std::string& hostPath);

// The names of a directory's entries ("." and ".." left out), in no order; nullopt when it
// cannot be read (it does not exist, or is no directory).
std::optional<std::vector<std::string>> EntriesOf(const std::string& hostDir);

// When the entry was last written, in nanoseconds since the host's epoch (only to compare with
// another such time); the entry's own time, or with followLink that of the file a link leads
// to. nullopt when there is no such entry.
std::optional<std::int64_t> ModifiedTime(const std::string& hostPath, bool followLink = false);

// The whole content of a file; nullopt (error set) when it cannot be read, a directory included.
std::optional<std::string> ReadBytes(const std::string& hostPath, int& error);

// A new file holding exactly these bytes, on the disk before this returns; false (error set,
// nothing left behind) when it cannot be made or a file of that name is already there.
bool WriteNewFile(const std::string& hostPath, const std::string& bytes, int& error);

enum class MoveResult {
    Moved,
    TargetTaken,  // another file stands at the target: nothing moved
    SourceGone,   // there is nothing at the source
    Failed,       // refused otherwise (error set)
};

// Renames a file, never replacing one that stands at the target.
MoveResult MoveWithoutReplacing(const std::string& from, const std::string& to, int& error);

// Removes a file, or an empty directory; false when it is not (or no longer) there or is refused.
bool RemoveFile(const std::string& hostPath);
bool RemoveEmptyDirectory(const std::string& hostPath);

// Puts a directory's latest renames on the disk. A directory that cannot be synced is left to
// the system's own flushing.
void SyncDirectory(const std::string& hostDir);

}  // namespace companions::disk
