// The first parallel printer, "LPT1". KESBO_PRINTER names where its lines go: a device
// (/dev/lp0, /dev/usb/lp0), a plain file (lines are appended), or "|command" (lines are piped
// to sh -c command).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace os {

class Printer {
 public:
    explicit Printer(std::string target);  // empty -> "/dev/lp0"
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    ~Printer();

    // KESBO_PRINTER, else "/dev/lp0".
    static std::string TargetFromEnvironment();

    // The status in the form of the PC BIOS byte: 0x10 selected, 0x80 not busy, 0x20 out of
    // paper, 0x08 error. An open file or pipe reads as ready (0x90); a target that cannot be
    // opened reads as 0x00 (not selected: off line) and opening is tried again at the next query.
    std::uint8_t StatusByte();

    // bytes + CR LF, whole; a failure is a fatal file error.
    void WriteLine(std::string_view bytes);

    const std::string& Target() const { return target_; }

 private:
    enum class Kind { Device, File, Pipe };
    bool EnsureOpen();
    void CloseTarget();

    std::string target_;
    Kind kind_ = Kind::File;
    int fd_ = -1;
    int childPid_ = -1;
};

// Converts the Linux LPGETSTATUS register into the BIOS byte. The register carries the port's
// raw status lines: 0x08 nERROR (low = error), 0x10 SELECT, 0x20 PAPER OUT, 0x40 nACK, 0x80 BUSY
// (low = busy, as read by Linux which inverts the wire). The BIOS byte has bits 3 and 6 inverted
// against the register; bit 7 is "not busy" in both.
std::uint8_t BiosStatusFromLinuxRegister(int reg);

}  // namespace os
