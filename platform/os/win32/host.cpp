/*
 * Converts text between UTF-8 and UTF-16 and folds Win32 error codes into the DOS numbers. Each
 * conversion calls its Win32 function twice, first for the length and then to fill a string of
 * exactly that size. Nothing here keeps state, so calls may come in any order.
 */
#include "platform/os/win32/host.h"

#include <windows.h>

namespace os::win32 {

std::wstring Wide(std::string_view utf8) {
    // Win32 treats a length of 0 as an error, so empty text is answered before the call.
    if (utf8.empty()) return {};
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // A failed conversion reports size 0 and ends as an empty string, just like empty input.
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    }
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                              nullptr, nullptr);
    }
    return utf8;
}

int DosErrorFromWin32(unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND: return 2;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_DIRECTORY: return 3;
        case ERROR_TOO_MANY_OPEN_FILES: return 4;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
        case ERROR_DIR_NOT_EMPTY:
        case ERROR_WRITE_PROTECT:
        case ERROR_CURRENT_DIRECTORY: return 5;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return 8;
        case ERROR_BAD_FORMAT:
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH: return 11;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return 101;
        // Code 0 lands here too, so ask only after a call has failed.
        default: return 100;
    }
}

void SleepMilliseconds(int milliseconds) {
    // A negative value cast to DWORD would be huge: -1 becomes INFINITE.
    if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace os::win32
