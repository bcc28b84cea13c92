// The Windows host services: drive paths, file identity, replacing files, starting programs and
// cmd.exe with the DOS error numbers, and the spooler's state as the BIOS status byte.
#include <windows.h>
#include <winspool.h>

#include <filesystem>
#include <string>

#include "platform/os/dos_path.h"
#include "platform/os/printer.h"
#include "platform/os/program.h"
#include "platform/os/text_file.h"
#include "platform/os/win32/printer_status.h"
#include "tests/support/temp_dir.h"

namespace {

using testutil::ReadBytes;
using testutil::ScopedEnv;
using testutil::TempDir;
using testutil::WriteBytes;

std::string Slashed(std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

TEST(Win32HostPath, DrivesAreRealUnlessMapped) {
    ScopedEnv mapped("KESBO_DRIVE_Q", "D:\\stall");
    ScopedEnv unmapped("KESBO_DRIVE_C", nullptr);
    struct Case {
        const char* dos;
        const char* host;
    } cases[] = {
        {"C:\\KESBO\\KESBO.CFG", "C:/KESBO/KESBO.CFG"},
        {"C:", "C:"},
        {"C:ITEM1.INF", "C:ITEM1.INF"},
        {"c:\\data", "c:/data"},
        {"Q:", "D:/stall"},
        {"Q:\\ITEM1.INF", "D:/stall/ITEM1.INF"},
        {"q:ITEM1.INF", "D:/stall/ITEM1.INF"},
        {"DATA\\ITEM1.INF", "DATA/ITEM1.INF"},
        // A file directly in a drive's root is in the drive's current directory; directories
        // there, and everything below them, stay where they are.
        {"C:\\ITEM1.INF", "C:ITEM1.INF"},
        {"c:\\KESBO.LCK", "c:KESBO.LCK"},
        {"\\ITEM1.INF", "ITEM1.INF"},
        {"C:\\KESBO", "C:/KESBO"},
        {"C:\\", "C:/"},
        {"C:\\KESBO\\DATA\\ITEM1.INF", "C:/KESBO/DATA/ITEM1.INF"},
        {"Q:\\ITEM1.INF", "D:/stall/ITEM1.INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(os::HostPath(c.dos), c.host) << c.dos;
}

// The item file directory "C:" of a fresh configuration, joined with a file name, names a file
// of the folder the program runs in (on drive C, as this test's folder is under wine), never
// one in the root of drive C.
TEST(Win32HostPath, TheItemDirectoryCIsTheCurrentFolderOfDriveC) {
    ScopedEnv unmapped("KESBO_DRIVE_C", nullptr);
    TempDir dir;
    ASSERT_TRUE(dir.path().size() > 2 && (dir.path()[0] | 0x20) == 'c' && dir.path()[1] == ':') << dir.path();
    testutil::ScopedChdir here(dir.path());
    const std::string name = "KT" + std::to_string(::GetCurrentProcessId() % 100000) + ".INF";
    os::TextFile file;
    ASSERT_TRUE(file.OpenWrite("C:\\" + name));
    file.WriteLine("an item");
    file.Close();
    EXPECT_EQ(testutil::ReadBytes(dir / name), "an item\r\n");
    EXPECT_FALSE(std::filesystem::exists("C:/" + name)) << "written in the root of drive C";
    EXPECT_TRUE(os::EntryExists("C:\\" + name));
    std::filesystem::remove("C:/" + name);
}

TEST(Win32HostPath, NamesMatchWithoutRegardToCaseAndWildcardsAreTheSystems) {
    TempDir dir;
    ScopedEnv drive("KESBO_DRIVE_X", dir.path().c_str());
    WriteBytes(dir / "item4.inf", "");
    EXPECT_TRUE(os::EntryExists("X:\\ITEM4.INF"));
    EXPECT_TRUE(os::EntryExists("X:\\*.*"));
    EXPECT_TRUE(os::EntryExists("X:\\ITEM?.INF"));
    EXPECT_FALSE(os::EntryExists("X:\\ITEM5.INF"));
    EXPECT_FALSE(os::EntryExists("X:\\*.TXT"));
}

TEST(Win32Files, DirectoriesAndRemovalGiveDosNumbers) {
    TempDir dir;
    ScopedEnv drive("KESBO_DRIVE_X", dir.path().c_str());
    int error = -1;
    EXPECT_TRUE(os::MakeDirectory("X:\\DATA", error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(os::MakeDirectory("X:\\NONE\\DATA", error));
    EXPECT_EQ(error, 3);
    EXPECT_FALSE(os::RemoveFile("X:\\DATA", error));
    EXPECT_EQ(error, 5);
    EXPECT_FALSE(os::RemoveFile("X:\\GONE.INF", error));
    EXPECT_EQ(error, 2);
}

TEST(Win32Files, SameFileOnDiskSeesThroughSpellings) {
    TempDir dir;
    std::filesystem::create_directory(dir / "DATA");
    WriteBytes(dir / "A.TXT", "a");
    WriteBytes(dir / "B.TXT", "b");
    EXPECT_TRUE(os::SameFileOnDisk(dir / "A.TXT", dir / "DATA/../a.txt"));
    EXPECT_FALSE(os::SameFileOnDisk(dir / "A.TXT", dir / "B.TXT"));
    EXPECT_FALSE(os::SameFileOnDisk(dir / "A.TXT", dir / "NONE.TXT"));
}

TEST(Win32Files, AWriterReplacesTheTargetWholeAndLeavesNoTemporary) {
    TempDir dir;
    ScopedEnv drive("KESBO_DRIVE_X", dir.path().c_str());
    WriteBytes(dir / "KESBO.CFG", "old\r\n");
    {
        os::TextFile file;
        ASSERT_TRUE(file.OpenWrite("X:\\KESBO.CFG"));
        file.WriteLine("new \x9C\x1A");
        EXPECT_EQ(ReadBytes(dir / "KESBO.CFG"), "old\r\n");  // nothing shows before the close
        file.Close();
    }
    EXPECT_EQ(ReadBytes(dir / "KESBO.CFG"), "new \x9C\x1A\r\n");
    EXPECT_EQ(testutil::Entries(dir.path()), std::vector<std::string>{"KESBO.CFG"});
    {
        os::TextFile file;
        ASSERT_TRUE(file.OpenWrite("X:\\KESBO.CFG"));
        file.WriteLine("dropped");
        file.Abandon();
    }
    EXPECT_EQ(ReadBytes(dir / "KESBO.CFG"), "new \x9C\x1A\r\n");
    EXPECT_EQ(testutil::Entries(dir.path()), std::vector<std::string>{"KESBO.CFG"});
    std::filesystem::create_directory(dir / "ADIR");
    os::TextFile blocked;
    EXPECT_FALSE(blocked.OpenWrite("X:\\ADIR"));
    EXPECT_FALSE(blocked.OpenRead("X:\\ADIR"));
}

// A file marked read-only is not replaced, though the move over it would need only the folder:
// the writer refuses it as the old writer, which emptied the file in place, could not open it.
TEST(Win32Files, AFileMarkedReadOnlyIsNeverReplaced) {
    TempDir dir;
    ScopedEnv drive("KESBO_DRIVE_X", dir.path().c_str());
    WriteBytes(dir / "ACCOUNTS.KES", "old\r\n");
    const std::wstring wide = std::filesystem::path(dir / "ACCOUNTS.KES").wstring();
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    os::TextFile file;
    EXPECT_FALSE(file.OpenWrite("X:\\ACCOUNTS.KES"));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadBytes(dir / "ACCOUNTS.KES"), "old\r\n");
    EXPECT_EQ(testutil::Entries(dir.path()), std::vector<std::string>{"ACCOUNTS.KES"});
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(file.OpenWrite("X:\\ACCOUNTS.KES"));
    file.WriteLine("new");
    file.Close();
    EXPECT_EQ(ReadBytes(dir / "ACCOUNTS.KES"), "new\r\n");
}

// A symbolic link is followed: the file it ends at is replaced, written beside it, and the link
// stays. A link that leads nowhere is refused. Windows makes such links for an ordinary user
// only in developer mode; where no link can be made the case says so and is skipped.
TEST(Win32Files, AWriterReplacesTheFileALinkEndsAtAndKeepsTheLink) {
    TempDir dir;
    TempDir elsewhere("kesbo-link-target");
    ScopedEnv drive("KESBO_DRIVE_X", dir.path().c_str());
    WriteBytes(elsewhere / "kesbo.cfg", "old\r\n");
    const std::wstring link = std::filesystem::path(dir / "KESBO.CFG").wstring();
    const std::wstring target = std::filesystem::path(elsewhere / "kesbo.cfg").wstring();
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    // wine answers true but makes nothing: its links are the Unix file system's, made from
    // Linux in os_wine_text_file_links.
    if ((!::CreateSymbolicLinkW(link.c_str(), target.c_str(), kUnprivileged) &&
         !::CreateSymbolicLinkW(link.c_str(), target.c_str(), 0)) ||
        ::GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "this host makes no symbolic links";
    }
    ASSERT_TRUE(::GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    os::TextFile file;
    ASSERT_TRUE(file.OpenWrite("X:\\KESBO.CFG"));
    file.WriteLine("new");
    file.Close();
    EXPECT_TRUE(::GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) << "still a link";
    EXPECT_EQ(ReadBytes(elsewhere / "kesbo.cfg"), "new\r\n");
    EXPECT_EQ(testutil::Entries(elsewhere.path()), std::vector<std::string>{"kesbo.cfg"});

    ASSERT_TRUE(::DeleteFileW(target.c_str()));
    EXPECT_TRUE(os::LinkLeadsNowhere("X:\\KESBO.CFG"));
    EXPECT_FALSE(file.OpenWrite("X:\\KESBO.CFG"));
    EXPECT_EQ(testutil::Entries(elsewhere.path()), std::vector<std::string>{});
}

std::string SystemProgram(const char* name) {
    wchar_t directory[MAX_PATH] = {};
    ::GetSystemDirectoryW(directory, MAX_PATH);
    return Slashed(std::filesystem::path(directory).string()) + "/" + name;
}

TEST(Win32RunProgram, GivesDosNumbersForWhatCannotStart) {
    TempDir dir;
    std::filesystem::create_directory(dir / "ADIR");
    WriteBytes(dir / "TEXT.EXE", "not a program");
    EXPECT_EQ(os::RunProgram(dir / "NONE.EXE", ""), 2);
    EXPECT_EQ(os::RunProgram(dir / "NODIR/NONE.EXE", ""), 3);
    EXPECT_EQ(os::RunProgram(dir / "ADIR", ""), 5);
    EXPECT_EQ(os::RunProgram(dir / "TEXT.EXE", ""), 11);
    EXPECT_EQ(os::RunProgram("", ""), 2);
}

TEST(Win32RunProgram, RunsAProgramWithItsTailInTheCurrentDirectory) {
    TempDir dir;
    testutil::ScopedChdir here(dir.path());
    EXPECT_EQ(os::RunProgram(SystemProgram("cmd.exe"), " /c mkdir MADE"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "MADE"));
}

TEST(Win32CommandInterpreter, IsComspecElseCmd) {
    {
        ScopedEnv comspec("COMSPEC", "D:\\DOS\\COMMAND.COM");
        EXPECT_EQ(os::CommandInterpreter(), "D:\\DOS\\COMMAND.COM");
    }
    ScopedEnv comspec("COMSPEC", nullptr);
    EXPECT_EQ(os::CommandInterpreter(), "cmd.exe");
}

TEST(Win32Printer, SpoolerStateBecomesTheBiosStatusByte) {
    struct Case {
        unsigned long status;
        std::uint8_t bios;
    } cases[] = {
        {0, 0x90},
        {PRINTER_STATUS_PRINTING, 0x90},
        {PRINTER_STATUS_BUSY, 0x90},
        {PRINTER_STATUS_OFFLINE, 0x00},
        {PRINTER_STATUS_PAUSED, 0x00},
        {PRINTER_STATUS_NOT_AVAILABLE, 0x00},
        {PRINTER_STATUS_PAPER_OUT, 0x38},
        {PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_OFFLINE, 0x00},
        {PRINTER_STATUS_PAPER_JAM, 0x18},
        {PRINTER_STATUS_DOOR_OPEN, 0x18},
        {PRINTER_STATUS_ERROR, 0x18},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::BiosStatusFromSpooler(c.status), c.bios) << std::hex << c.status;
}

TEST(Win32Printer, AFileTargetTakesLinesAppendedAndAMissingOneIsOffLine) {
    TempDir dir;
    WriteBytes(dir / "PRINTER.TXT", "before\r\n");
    {
        os::Printer printer(dir / "PRINTER.TXT");
        EXPECT_EQ(printer.StatusByte(), 0x90);
        printer.WriteLine(
            "\x9C"
            "5");
    }
    EXPECT_EQ(ReadBytes(dir / "PRINTER.TXT"),
              "before\r\n\x9C"
              "5\r\n");
    os::Printer missing(dir / "NODIR/PRINTER.TXT");
    EXPECT_EQ(missing.StatusByte(), 0x00);
    std::filesystem::create_directory(dir / "NODIR");
    EXPECT_EQ(missing.StatusByte(), 0x90);
}

}  // namespace
