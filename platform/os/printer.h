// The first parallel printer, "LPT1". KESBO_PRINTER names where its lines go: a character
// device (/dev/lp0, /dev/usb/lp0), a plain file or a FIFO (lines are appended; a missing file
// is created, except under /dev/ outside /dev/shm, where a missing name is a device that is
// not there), or "|command" (lines are piped to sh -c command).
//
// The printer never makes the program wait, and its status tells the truth. Every open and
// every write is tried without blocking, and the outcome shows in the status byte, where the
// print feed looks:
// - a target that cannot be opened (missing directory, a FIFO nobody reads yet, a printer
//   switched off) reads as off line; it is opened again at the next status query, and so is a
//   file that was removed or replaced (an editor's save) since it was opened: by its name;
// - a target that has no room for a line yet reads as busy while it takes bytes, however
//   slowly (for a pipe or FIFO: while its reader reads from it), and as off line once it has
//   taken nothing for a stall time (three seconds) while bytes wait for it;
// - a target that failed (a write refused, the reader of a pipe gone, a "|command" that ended
//   before its job did) reads as off line until, opened again, it takes what was held back for
//   it (or nothing was); it is tried again at each status query. The job's end of a command that has read all of it may
//   take its time (a spooler handing it on) and reads busy, off line only after a long while;
// - a failure is never fatal.
// WriteLine hands over one line: either the printer takes it (and then every byte of it goes
// out once, before any later line: a part that could not go yet is kept and sent first), or
// it takes none of it and the caller offers the same line again later. What a pipe's or
// FIFO's reader never read before it went is sent again to the next one, starting with the
// whole of a line it left half read, so nothing the printer took is lost, and each reader gets
// whole lines.
//
// A command's standard output and error go to the printer log (PRINTER.LOG in the directory
// the program was started in), never to the screen; the last line it wrote to its error
// output is kept for the operator's message while the fault lasts.
//
// The charset: code page 437 bytes by default (what a raw parallel or USB printer expects);
// KESBO_PRINTER_CHARSET=utf-8 sends each line as UTF-8 (a CUPS text queue, a file read in an
// editor). Control bytes (form feed, CR LF) pass through either way; only a "|command" given
// UTF-8 (a CUPS text queue) gets the CR LF after a form feed once another line of the same job
// follows, so that a job ending in a form feed ends without an empty page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace os {

enum class PrinterCharset { Cp437, Utf8 };

struct PrinterOptions {
    PrinterCharset charset = PrinterCharset::Cp437;
    // How long a printer may take nothing, while bytes wait for it, before it reads as off
    // line rather than busy.
    int stallMs = 3000;
    // How long the command of a job that has read all of it may take to finish it before the
    // next job, waiting for it, reads as off line.
    int jobEndMs = 30000;
    // Where a command's output goes; relative to the current directory when the printer is
    // made.
    std::string logFile = "PRINTER.LOG";
};

class Printer {
public:
    explicit Printer(std::string target, PrinterOptions options = {});  // empty -> "/dev/lp0"
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    // Closes the target; a command is given the end of its input and waited for, so that it
    // finishes its output.
    ~Printer();

    // KESBO_PRINTER, else "/dev/lp0".
    static std::string TargetFromEnvironment();
    // KESBO_PRINTER_CHARSET: "utf-8" (any case, with or without the dash) gives UTF-8; unset or
    // anything else gives code page 437.
    static PrinterCharset CharsetFromEnvironment();

    // The status in the form of the PC BIOS byte: 0x10 selected, 0x80 not busy, 0x20 out of
    // paper, 0x08 error. Ready is 0x90, busy 0x10, off line 0x00. A device with a status
    // register (LPGETSTATUS) reports its own while it takes lines.
    std::uint8_t StatusByte();

    // Offers one line (CR LF is added); true when the printer has taken it, false when it took
    // none of it. Never waits, never fails fatally.
    bool WriteLine(std::string_view bytes);
    // The same for bytes that go out exactly as they are: no charset, no CR LF (an ESC/POS
    // printer's commands and images, a PDF document).
    bool WriteBytes(std::string_view bytes);

    // The end of a job (the queue has run dry): a "|command" gets the end of its input once it
    // has read every line, so a spooler such as lp sends the job to the printer; the next line
    // starts the command again. Other targets stay open.
    void EndJob();

    // True while the printer holds bytes it took but could not pass on yet (the rest of a
    // line, what a reader that went left unread), while a pipe's reader has not read all it
    // was given (it may still end without), or while a job's end waits for its command to read
    // the last line: keep asking the status, which sends them on and ends the job.
    bool Holding() const;

    const std::string& Target() const { return target_; }

    // The last line a command wrote to its error output ("lp: The printer or class does not
    // exist."), printable ASCII only; empty once a target takes bytes again.
    std::string LastError() const;
    // The lines the printer took and its target has not taken yet (what it holds back, and
    // what a pipe's reader has not read).
    std::size_t HeldLines() const;
    // The printing is cancelled: forgets the lines held back, and what a pipe's reader has not
    // read is never given to another one (that reader may still read it); how many lines
    // HeldLines counted of them. A line partly sent is finished first.
    std::size_t DropHeld();

private:
    struct Host;
    bool Send(std::string_view bytes);  // POSIX: WriteLine's and WriteBytes's common part

    std::string target_;
    PrinterOptions options_;
    std::unique_ptr<Host> host_;
};

// The bytes that go out for one line: the line in the charset, then CR LF.
std::string PrinterLineBytes(std::string_view line, PrinterCharset charset);

// Converts the Linux LPGETSTATUS register into the BIOS byte. The register carries the port's
// raw status lines: 0x08 nERROR (low = error), 0x10 SELECT, 0x20 PAPER OUT, 0x40 nACK, 0x80 BUSY
// (low = busy, as read by Linux which inverts the wire). The BIOS byte has bits 3 and 6 inverted
// against the register; bit 7 is "not busy" in both.
std::uint8_t BiosStatusFromLinuxRegister(int reg);

}  // namespace os
