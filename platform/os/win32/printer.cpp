// The printer on Windows. KESBO_PRINTER names the target: "LPT1".."LPT9" or "PRN" (the port
// device), the name of a Windows printer (its lines go through the spooler as RAW data, so the
// printer gets the code page 437 bytes as they are), or a plain file (lines are appended).
// Unset: "LPT1". A "|command" target is a Linux feature: the spooler takes its place here.
//
// A spooler job stays open while lines come and is ended once the program has asked for the
// status a second after its last line (it asks before each line, and while it waits), or when
// the printer object ends; the printer prints each ticket as one job.
//
// The printer's state is kept beside the object (printer.h leaves no room for a spooler
// handle), in a table local to this file.
#include <windows.h>
#include <winspool.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>

#include "platform/os/fatal.h"
#include "platform/os/printer.h"
#include "platform/os/win32/host.h"
#include "platform/os/win32/printer_status.h"

namespace os {
namespace {

constexpr std::uint8_t kReady = 0x90;     // selected, not busy
constexpr std::uint8_t kOffLine = 0x00;   // not selected
constexpr std::uint8_t kSelected = 0x10;
constexpr std::uint8_t kPaperOut = 0x20;
constexpr std::uint8_t kError = 0x08;
constexpr DWORD kJobIdleMs = 1000;

struct Spooler {
    HANDLE printer = nullptr;
    bool jobOpen = false;
    DWORD job = 0;
    DWORD lastLine = 0;
};

std::map<const Printer*, Spooler>& Spoolers() {
    static auto* table = new std::map<const Printer*, Spooler>();
    return *table;
}

bool IsPortName(const std::string& name) {
    std::string upper;
    for (char c : name) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (!upper.empty() && upper.back() == ':') upper.pop_back();
    return upper == "PRN" || (upper.size() == 4 && upper.rfind("LPT", 0) == 0 && upper[3] >= '1' && upper[3] <= '9');
}

std::wstring PortDevice(std::string name) {
    if (!name.empty() && name.back() == ':') name.pop_back();
    return L"\\\\.\\" + win32::Wide(name);
}

// A printer the spooler lists (its own or a connection to a shared one), by name.
bool IsSpoolerPrinter(const std::string& name) {
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    ::EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0) return false;
    std::string buffer(needed, '\0');
    if (!::EnumPrintersW(flags, nullptr, 4, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed, &count)) {
        return false;
    }
    const std::wstring wanted = win32::Wide(name);
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (printers[i].pPrinterName && ::lstrcmpiW(printers[i].pPrinterName, wanted.c_str()) == 0) return true;
    }
    return false;
}

void EndJob(Spooler& spooler) {
    if (!spooler.jobOpen) return;
    ::EndPagePrinter(spooler.printer);
    ::EndDocPrinter(spooler.printer);
    spooler.jobOpen = false;
}

bool StartJob(Spooler& spooler) {
    wchar_t document[] = L"KESBO";
    wchar_t raw[] = L"RAW";
    DOC_INFO_1W info{document, nullptr, raw};
    spooler.job = ::StartDocPrinterW(spooler.printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (spooler.job == 0) return false;
    ::StartPagePrinter(spooler.printer);
    spooler.jobOpen = true;
    return true;
}

// The printer's and the open job's state as the BIOS byte.
std::uint8_t SpoolerStatus(Spooler& spooler) {
    DWORD needed = 0;
    ::GetPrinterW(spooler.printer, 2, nullptr, 0, &needed);
    DWORD status = 0;
    if (needed > 0) {
        std::string buffer(needed, '\0');
        if (::GetPrinterW(spooler.printer, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) {
            status = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->Status;
        }
    }
    if (spooler.jobOpen) {
        needed = 0;
        ::GetJobW(spooler.printer, spooler.job, 1, nullptr, 0, &needed);
        std::string buffer(needed, '\0');
        if (needed > 0 && ::GetJobW(spooler.printer, spooler.job, 1, reinterpret_cast<LPBYTE>(buffer.data()),
                                    needed, &needed)) {
            const DWORD job = reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->Status;
            if (job & JOB_STATUS_OFFLINE) status |= PRINTER_STATUS_OFFLINE;
            if (job & JOB_STATUS_PAPEROUT) status |= PRINTER_STATUS_PAPER_OUT;
            if (job & JOB_STATUS_ERROR) status |= PRINTER_STATUS_ERROR;
        }
    }
    return BiosStatusFromSpooler(status);
}

}  // namespace

std::uint8_t BiosStatusFromSpooler(unsigned long status) {
    if (status & (PRINTER_STATUS_OFFLINE | PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_PAUSED |
                  PRINTER_STATUS_PENDING_DELETION)) {
        return kOffLine;
    }
    if (status & (PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_PAPER_PROBLEM)) return kSelected | kPaperOut | kError;
    if (status & (PRINTER_STATUS_ERROR | PRINTER_STATUS_PAPER_JAM | PRINTER_STATUS_DOOR_OPEN |
                  PRINTER_STATUS_USER_INTERVENTION | PRINTER_STATUS_NO_TONER)) {
        return kSelected | kError;
    }
    return kReady;
}

Printer::Printer(std::string target) : target_(target.empty() ? "LPT1" : std::move(target)) {
    if (IsPortName(target_)) {
        kind_ = Kind::Device;
    } else if (IsSpoolerPrinter(target_)) {
        kind_ = Kind::Pipe;  // the spooler stands where a pipe stands on Linux
    }
}

Printer::~Printer() {
    CloseTarget();
    Spoolers().erase(this);
}

std::string Printer::TargetFromEnvironment() {
    const char* value = std::getenv("KESBO_PRINTER");
    return (value && *value) ? std::string(value) : std::string("LPT1");
}

void Printer::CloseTarget() {
    if (fd_ >= 0) ::_close(fd_);
    fd_ = -1;
    auto found = Spoolers().find(this);
    if (found != Spoolers().end()) {
        EndJob(found->second);
        ::ClosePrinter(found->second.printer);
        Spoolers().erase(found);
    }
}

bool Printer::EnsureOpen() {
    if (kind_ == Kind::Pipe) {
        if (Spoolers().count(this) != 0) return true;
        std::wstring name = win32::Wide(target_);
        HANDLE printer = nullptr;
        if (!::OpenPrinterW(name.data(), &printer, nullptr)) return false;
        Spoolers()[this].printer = printer;
        return true;
    }
    if (fd_ >= 0) return true;
    const std::wstring path = kind_ == Kind::Device ? PortDevice(target_) : win32::Wide(target_);
    const int flags = kind_ == Kind::Device ? _O_WRONLY | _O_BINARY
                                            : _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT;
    fd_ = ::_wopen(path.c_str(), flags, _S_IREAD | _S_IWRITE);
    return fd_ >= 0;
}

std::uint8_t Printer::StatusByte() {
    if (!EnsureOpen()) return kOffLine;
    if (kind_ != Kind::Pipe) return kReady;
    Spooler& spooler = Spoolers()[this];
    if (spooler.jobOpen && ::GetTickCount() - spooler.lastLine > kJobIdleMs) EndJob(spooler);
    return SpoolerStatus(spooler);
}

void Printer::WriteLine(std::string_view bytes) {
    std::string line(bytes);
    line += "\r\n";
    if (!EnsureOpen()) FatalFileError(101);
    if (kind_ == Kind::Pipe) {
        Spooler& spooler = Spoolers()[this];
        DWORD written = 0;
        if ((!spooler.jobOpen && !StartJob(spooler)) ||
            !::WritePrinter(spooler.printer, line.data(), static_cast<DWORD>(line.size()), &written) ||
            written != line.size()) {
            CloseTarget();
            FatalFileError(101);
        }
        spooler.lastLine = ::GetTickCount();
        return;
    }
    std::size_t done = 0;
    while (done < line.size()) {
        const int put = ::_write(fd_, line.data() + done, static_cast<unsigned>(line.size() - done));
        if (put <= 0) {
            CloseTarget();
            FatalFileError(101);
        }
        done += static_cast<std::size_t>(put);
    }
}

}  // namespace os
