// The wiper's single steps on the host's files, each one either done whole or not at all, with
// the DOS-style error number of a failure: read or write a whole small file, move a file by
// renaming it (never over another), put a directory's latest changes on the disk.
#pragma once
#include <optional>
#include <string>

namespace companions::disk {

std::string Join(const std::string& dir, const std::string& name);

// True when an entry of any kind has this host path.
bool Present(const std::string& hostPath);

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

// Puts a directory's latest renames on the disk. A directory that cannot be synced is left to
// the system's own flushing.
void SyncDirectory(const std::string& hostDir);

}  // namespace companions::disk
