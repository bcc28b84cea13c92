// DOS-form paths ("C:\KESBO\DATA\ITEM12.INF") on the host file system.
// Names match regardless of letter case, as on DOS: an exact match wins, else the first
// case-insensitive one among the existing entries; a component that does not exist keeps
// the name as given, so new files get exactly the name the program chose.
#pragma once
#include <string>
#include <string_view>

namespace os {

// "\" becomes "/"; a leading "X:" becomes the directory named by KESBO_DRIVE_X (X upper-cased),
// else the start directory; "C:" alone names that directory itself. A path without a drive is
// used as it stands (relative to the current directory, or absolute).
// Directory listings used for matching are cached per directory and read again only when the
// directory's modification time changes.
std::string HostPath(std::string_view dosPath);

// The directory that stands for a drive without its own KESBO_DRIVE_X; default: the current
// directory at first use.
void SetStartDirectory(std::string hostDir);

// True when a directory entry of any kind (file, directory, ...) matches the name.
bool EntryExists(std::string_view dosPath);

// One level; on failure error is set to the DOS-style number (see DosErrorFromErrno).
bool MakeDirectory(std::string_view dosPath, int& error);
bool ChangeDirectory(std::string_view dosPath, int& error);
bool RemoveFile(std::string_view dosPath, int& error);

// True when both host paths name one existing file, however spelt ("DATA/../X", a link).
bool SameFileOnDisk(const std::string& hostA, const std::string& hostB);

// Forgets every cached listing (tests; after the program changes directory trees wholesale).
void ForgetDirectoryCache();

}  // namespace os
