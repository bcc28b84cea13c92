#include "platform/os/fatal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace os {
namespace {

std::vector<std::function<void()>>& Hooks() {
    static auto* hooks = new std::vector<std::function<void()>>();
    return *hooks;
}

// Each hook is taken off the list before it runs, so a hook that fails fatally itself goes on
// with the hooks left instead of running any of them twice.
void RunHooksOnce() {
    auto& hooks = Hooks();
    while (!hooks.empty()) {
        const std::function<void()> hook = std::move(hooks.back());
        hooks.pop_back();
        if (hook) hook();
    }
}

}  // namespace

void AddFatalCleanup(std::function<void()> hook) { Hooks().push_back(std::move(hook)); }

const char* FatalErrorText(int errorNumber) {
    switch (errorNumber) {
        case 2: return "file not found";
        case 3: return "path not found";
        case 4: return "too many open files";
        case 5: return "file access denied";
        case 8: return "not enough memory";
        case 11: return "invalid format";
        case 100: return "disk read error";
        case 101: return "disk write error";
        case 102: return "file not assigned";
        case 103: return "file not open";
        case 104: return "file not open for input";
        case 105: return "file not open for output";
        case 106: return "invalid numeric format";
        default: return std::strerror(errorNumber);
    }
}

int DosErrorFromErrno(int err) {
    switch (err) {
        case ENOENT: return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return 3;
        case EMFILE:
        case ENFILE: return 4;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EEXIST:
        case ETXTBSY:
        case ENOTEMPTY:
        case EBUSY: return 5;
        case ENOMEM: return 8;
        case ENOEXEC: return 11;
        case ENOSPC:
        case EFBIG:
        case EDQUOT: return 101;
        default: return 100;
    }
}

std::string FatalReport(int errorNumber, std::string_view fileName) {
    std::string report = "Runtime error " + std::to_string(errorNumber) + ": " + FatalErrorText(errorNumber);
    if (!fileName.empty()) {
        report += " (";
        report += fileName;
        report += ')';
    }
    return report;
}

[[noreturn]] void FatalFileError(int errorNumber) { FatalFileError(errorNumber, {}); }

[[noreturn]] void FatalFileError(int errorNumber, std::string_view fileName) {
    RunHooksOnce();
    std::fflush(stdout);
    std::fflush(stderr);  // what the hooks wrote comes before the report (Windows buffers stderr)
    const std::string report = FatalReport(errorNumber, fileName) + "\n";
    // write(2) straight away: stdio buffers may be the very thing that failed.
    const ssize_t ignored = ::write(STDERR_FILENO, report.data(), report.size());
    (void)ignored;
    int code = errorNumber;
    if (code < 1) code = 1;
    if (code > 255) code = 255;
    std::_Exit(code);
}

}  // namespace os
