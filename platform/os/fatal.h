// The fatal file error: an input/output failure on a file that did open ends the program at
// once, naming the error number, with that number as the exit code.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace os {

// Runs the cleanup hooks (the terminal is restored first), writes
// "Runtime error <n>: <short text>" to stderr and exits with n clamped into 1..255.
// 100 "disk read error", 101 "disk write error", 106 "invalid numeric format";
// other numbers: the DOS meaning where it is one we produce, else strerror.
[[noreturn]] void FatalFileError(int errorNumber);
// The same, naming the file it was working on: "Runtime error <n>: <short text> (<file>)". Every
// report of a file that did open names it, so the operator knows which one to look at.
[[noreturn]] void FatalFileError(int errorNumber, std::string_view fileName);
// The report line without its line end, as FatalFileError writes it.
std::string FatalReport(int errorNumber, std::string_view fileName = {});

// Hooks run once each, newest first, before the report is written.
void AddFatalCleanup(std::function<void()> hook);

// The short text FatalFileError writes for a number.
const char* FatalErrorText(int errorNumber);

// DOS-style error number for an errno value:
//   ENOENT 2, ENOTDIR 3, EMFILE/ENFILE 4, EACCES/EPERM/EROFS/EISDIR/EEXIST/ETXTBSY 5,
//   ENOMEM 8, ENOEXEC 11, ENOSPC/EFBIG/EDQUOT 101, EIO 100,
//   ENAMETOOLONG 3, ELOOP 3, anything else 100 + 0 (a plain "disk read error").
int DosErrorFromErrno(int err);

}  // namespace os
