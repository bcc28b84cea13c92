// The printer on Windows. KESBO_PRINTER names the target: "LPT1".."LPT9" or "PRN" (the port
// device), the name of a Windows printer (its lines go through the spooler as RAW data, so the
// printer gets the code page 437 bytes as they are), or a plain file (lines are appended).
// Unset: "LPT1". A "|command" target is a Linux feature: the spooler takes its place here.
//
// A spooler job stays open while lines come and is ended once the program has asked for the
// status a second after its last line (it asks before each line, and while it waits), or when
// the printer object ends; the printer prints each ticket as one job.
//
// The printer never makes the program wait where Windows lets it: the spooler takes a job's
// lines into its spool file, a plain file takes them at once, and a port device is opened
// without sharing so a busy port shows as off line rather than as a wait. A write that fails
// (the port gone, a full disk, the spooler refusing the job) closes the target: it reads as off
// line at the next status query, which opens it again; a failure is never fatal. Nothing is
// held back: a line is taken whole or not at all. A plain file is held open without delete
// sharing, so it cannot be removed or replaced under the program, as it can on Linux.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <memory>

#include "platform/os/printer.h"
#include "platform/os/win32/host.h"
#include "platform/os/win32/printer_status.h"

namespace os {
namespace {

constexpr std::uint8_t kReady = 0x90;    // selected, not busy
constexpr std::uint8_t kOffLine = 0x00;  // not selected
constexpr std::uint8_t kSelected = 0x10;
constexpr std::uint8_t kPaperOut = 0x20;
constexpr std::uint8_t kError = 0x08;
constexpr DWORD kJobIdleMs = 1000;

bool IsPortName(const std::string& name) {
    std::string upper;
    for (char c : name) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (!upper.empty() && upper.back() == ':') upper.pop_back();
    return upper == "PRN" ||
           (upper.size() == 4 && upper.rfind("LPT", 0) == 0 && upper[3] >= '1' && upper[3] <= '9');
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
    if (!::EnumPrintersW(flags, nullptr, 4, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed,
                         &count)) {
        return false;
    }
    const std::wstring wanted = win32::Wide(name);
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (printers[i].pPrinterName && ::lstrcmpiW(printers[i].pPrinterName, wanted.c_str()) == 0)
            return true;
    }
    return false;
}

}  // namespace

struct Printer::Host {
    enum class Kind { File, Device, Spooler };
    Kind kind = Kind::File;
    HANDLE file = INVALID_HANDLE_VALUE;  // a port device or a plain file
    HANDLE printer = nullptr;            // a spooler printer
    bool jobOpen = false;
    DWORD job = 0;
    DWORD lastLine = 0;

    bool Open(const std::string& target);
    void Close();
    void EndJob();
    bool StartJob();
    bool Put(const std::string& bytes);
    std::uint8_t SpoolerStatus();
};

bool Printer::Host::Open(const std::string& target) {
    if (kind == Kind::Spooler) {
        if (printer) return true;
        std::wstring name = win32::Wide(target);
        return ::OpenPrinterW(name.data(), &printer, nullptr) != 0;
    }
    if (file != INVALID_HANDLE_VALUE) return true;
    const std::wstring path = kind == Kind::Device ? PortDevice(target) : win32::Wide(target);
    file = kind == Kind::Device
               ? ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)
               : ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file != INVALID_HANDLE_VALUE;
}

void Printer::Host::Close() {
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    if (printer) {
        EndJob();
        ::ClosePrinter(printer);
        printer = nullptr;
    }
}

void Printer::Host::EndJob() {
    if (!jobOpen) return;
    ::EndPagePrinter(printer);
    ::EndDocPrinter(printer);
    jobOpen = false;
}

bool Printer::Host::StartJob() {
    wchar_t document[] = L"KESBO";
    wchar_t raw[] = L"RAW";
    DOC_INFO_1W info{document, nullptr, raw};
    job = ::StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (job == 0) return false;
    ::StartPagePrinter(printer);
    jobOpen = true;
    return true;
}

// One line whole; false when the target failed.
bool Printer::Host::Put(const std::string& bytes) {
    DWORD written = 0;
    if (kind == Kind::Spooler) {
        if (!jobOpen && !StartJob()) return false;
        if (!::WritePrinter(printer, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                            &written) ||
            written != bytes.size()) {
            return false;
        }
        lastLine = ::GetTickCount();
        return true;
    }
    return ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// The printer's and the open job's state as the BIOS byte.
std::uint8_t Printer::Host::SpoolerStatus() {
    DWORD needed = 0;
    ::GetPrinterW(printer, 2, nullptr, 0, &needed);
    DWORD status = 0;
    if (needed > 0) {
        std::string buffer(needed, '\0');
        if (::GetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) {
            status = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data())->Status;
        }
    }
    if (jobOpen) {
        needed = 0;
        ::GetJobW(printer, job, 1, nullptr, 0, &needed);
        std::string buffer(needed, '\0');
        if (needed > 0 &&
            ::GetJobW(printer, job, 1, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed)) {
            const DWORD state = reinterpret_cast<const JOB_INFO_1W*>(buffer.data())->Status;
            if (state & JOB_STATUS_OFFLINE) status |= PRINTER_STATUS_OFFLINE;
            if (state & JOB_STATUS_PAPEROUT) status |= PRINTER_STATUS_PAPER_OUT;
            if (state & JOB_STATUS_ERROR) status |= PRINTER_STATUS_ERROR;
        }
    }
    return BiosStatusFromSpooler(status);
}

std::uint8_t BiosStatusFromSpooler(unsigned long status) {
    if (status & (PRINTER_STATUS_OFFLINE | PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_PAUSED |
                  PRINTER_STATUS_PENDING_DELETION)) {
        return kOffLine;
    }
    if (status & (PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_PAPER_PROBLEM))
        return kSelected | kPaperOut | kError;
    if (status & (PRINTER_STATUS_ERROR | PRINTER_STATUS_PAPER_JAM | PRINTER_STATUS_DOOR_OPEN |
                  PRINTER_STATUS_USER_INTERVENTION | PRINTER_STATUS_NO_TONER)) {
        return kSelected | kError;
    }
    return kReady;
}

Printer::Printer(std::string target, PrinterOptions options)
    : target_(target.empty() ? "LPT1" : std::move(target)),
      options_(options),
      host_(std::make_unique<Host>()) {
    if (IsPortName(target_)) {
        host_->kind = Host::Kind::Device;
    } else if (IsSpoolerPrinter(target_)) {
        host_->kind = Host::Kind::Spooler;
    }
}

Printer::~Printer() { host_->Close(); }

std::string Printer::TargetFromEnvironment() {
    const char* value = std::getenv("KESBO_PRINTER");
    return (value && *value) ? std::string(value) : std::string("LPT1");
}

std::uint8_t Printer::StatusByte() {
    Host& h = *host_;
    if (!h.Open(target_)) return kOffLine;
    if (h.kind != Host::Kind::Spooler) return kReady;
    // A job left open a while after its last line is ended, so the spooler prints it.
    if (h.jobOpen && ::GetTickCount() - h.lastLine > kJobIdleMs) h.EndJob();
    return h.SpoolerStatus();
}

bool Printer::WriteLine(std::string_view bytes) {
    Host& h = *host_;
    if (!h.Open(target_)) return false;
    if (!h.Put(PrinterLineBytes(bytes, options_.charset))) {
        h.Close();  // off line at the next query, which opens it again
        return false;
    }
    return true;
}

bool Printer::WriteBytes(std::string_view bytes) {
    Host& h = *host_;
    if (!h.Open(target_)) return false;
    if (!h.Put(std::string(bytes))) {
        h.Close();
        return false;
    }
    return true;
}

void Printer::EndJob() { host_->EndJob(); }

// Every line is handed on whole when it is taken, so nothing waits inside, and there is no
// command whose errors could be told.
bool Printer::Holding() const { return false; }
std::string Printer::LastError() const { return {}; }
std::size_t Printer::HeldLines() const { return 0; }
std::size_t Printer::DropHeld() { return 0; }

}  // namespace os
