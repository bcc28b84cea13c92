// Small helpers of the Win32 host services: UTF-8 host paths to the wide names Win32 takes,
// and Win32 error codes to the DOS numbers the program reports.
#pragma once
#include <string>
#include <string_view>

namespace os::win32 {

std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// Win32 kept the DOS numbers for the causes DOS had (2 file not found, 3 path not found,
// 5 access denied, 8 not enough memory, 11 bad format ...); the newer ones are mapped onto
// them: an existing name or a locked file 5, a full disk 101, a bad program 11, else 100.
int DosErrorFromWin32(unsigned long error);

// Sleeps for the time given; the console and the tone wait this way.
void SleepMilliseconds(int milliseconds);

}  // namespace os::win32
