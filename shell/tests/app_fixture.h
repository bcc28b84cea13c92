// Helpers for driving the program's operations through a headless application: a fresh
// directory per test (the current directory while it lives, and the directory "C:" stands
// for), file bytes, a fresh run state and a printer on a file.
//
//   AppFixture f;                     // or derive a test fixture from it
//   f.screen.pushText("...");
//   f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_NE(s.rowText(3).find("x"), npos); });
//   f.app().NewItem();
//   EXPECT_EQ(f.ReadFile("ITEM1.INF"), "...");
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os/dos_path.h"
#include "platform/os/printer.h"
#include "platform/tv/headless_screen.h"
#include "settings/settings.h"
#include "shell/rally_app.h"
#include "shell/rally_state.h"
#include "tests/support/temp_dir.h"

namespace app_test {

// A fresh temporary directory that is the current directory (and drive C:) while it lives.
class StartDir {
public:
    StartDir() {
        os::SetStartDirectory(dir_.path());
        os::ForgetDirectoryCache();
    }
    ~StartDir() { os::ForgetDirectoryCache(); }
    StartDir(const StartDir&) = delete;
    StartDir& operator=(const StartDir&) = delete;

    const std::string& path() const { return dir_.path(); }
    std::string file(std::string_view name) const { return dir_.file(name); }

private:
    testutil::TempDir dir_;
    testutil::ScopedChdir inside_{dir_.path()};
};

using testutil::ReadFileBytes;

// Writes a file behind the program's back, so its directory listing is read again.
inline void WriteFileBytes(const std::string& path, std::string_view bytes) {
    testutil::WriteBytes(path, bytes);
    os::ForgetDirectoryCache();
}

// Lines joined with CR LF after each, as the program's text files hold them.
inline std::string CrLfLines(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (std::string_view line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

// The settings of a first start (printing off, FilePath "C:") with a placeholder for the
// stored password; tests of the password put StorePassword(...) in config.Password.
inline TRallyState FreshState() {
    TRallyState state;
    state.settings.config = DefaultConfig(
        "PBKDF2-SHA256:1:00000000000000000000000000000000:"
        "0000000000000000000000000000000000000000000000000000000000000000");
    state.settings.printer.FormFeed = 0;
    state.settings.printer.Margin = "0";
    state.settings.lastItemNumber = 0;
    return state;
}

// Everything one test of an operation needs. The application is built on first use, so a
// test can change the state (or the printer target) first.
class AppFixture {
public:
    AppFixture() : state(FreshState()) {}

    TRallyApp& app() {
        if (!printer) printer = std::make_unique<os::Printer>(printerPath);
        if (!app_) {
            app_ = std::make_unique<TRallyApp>(screen, state, *printer);
            app_->SetToneForTesting([this] { ++tones; });
        }
        return *app_;
    }

    std::optional<std::string> ReadFile(std::string_view name) const { return ReadFileBytes(dir.file(name)); }
    void WriteFile(std::string_view name, std::string_view bytes) const {
        WriteFileBytes(dir.file(name), bytes);
    }
    // What reached the printer (its file).
    std::string Printed() const { return ReadFileBytes(printerPath).value_or(""); }

    StartDir dir;
    tv::THeadlessScreen screen;
    TRallyState state;
    // Not "lpt1.txt": on Windows every LPT1 name, whatever its extension, is the port itself.
    std::string printerPath = dir.file("printer.txt");
    std::unique_ptr<os::Printer> printer;
    int tones = 0;

private:
    std::unique_ptr<TRallyApp> app_;
};

}  // namespace app_test
