// Small helpers for the framework's tests: a program on the headless screen and views that
// record what reaches them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/headless_screen.h"
#include "platform/tv/menu.h"
#include "platform/tv/program.h"
#include "platform/tv/status_line.h"

namespace tv::test {

// A program whose menu bar and status line a test can choose.
class TestProgram : public TProgram {
public:
    explicit TestProgram(THeadlessScreen& s, std::vector<TMenuItem> menus = {},
                         std::vector<TStatusItem> status = {})
        : TProgram(s), menus_(std::move(menus)), status_(std::move(status)) {
        init();
    }
    int idleTimeout = -1;
    int idleCalls = 0;
    int idleTimeoutMs() override { return idleTimeout; }
    void idle() override { ++idleCalls; }
    int outOfMemoryCalls = 0;
    void outOfMemory() override { ++outOfMemoryCalls; }

protected:
    std::unique_ptr<TMenuBar> initMenuBar(TRect r) override {
        if (menus_.empty()) return nullptr;
        return std::make_unique<TMenuBar>(TRect(r.a.x, r.a.y, r.b.x, r.a.y + 1), menus_);
    }
    std::unique_ptr<TStatusLine> initStatusLine(TRect r) override {
        if (status_.empty()) return nullptr;
        return std::make_unique<TStatusLine>(TRect(r.a.x, r.b.y - 1, r.b.x, r.b.y), status_);
    }

private:
    std::vector<TMenuItem> menus_;
    std::vector<TStatusItem> status_;
};

// A selectable view that logs the key and command events it gets and can take them.
class Probe : public TView {
public:
    Probe(const TRect& r, std::string name, std::vector<std::string>* log = nullptr)
        : TView(r), name(std::move(name)), log(log) {
        options |= ofSelectable;
    }
    void handleEvent(TEvent& e) override {
        TView::handleEvent(e);
        if (e.what == evKeyDown && !navigation(e.keyDown.keyCode)) {
            lastKey = e.keyDown.keyCode;
            if (log != nullptr) log->push_back(name);
            if (takeKeys) clearEvent(e);
        } else if (e.what == evCommand) {
            commands.push_back(e.message.command);
        } else if (e.what == evBroadcast) {
            broadcasts.push_back(e.message.command);
        }
    }
    // Keys the dialogs and windows act on; a probe leaves them alone and does not log them.
    static bool navigation(TKey k) { return k == kbTab || k == kbShiftTab || k == kbEsc || k == kbEnter; }
    void draw() override { writeStr(0, 0, name.substr(0, static_cast<std::size_t>(size.x)), 1); }
    std::string name;
    std::vector<std::string>* log;
    bool takeKeys = false;
    TKey lastKey = kbNoKey;
    std::vector<std::uint16_t> commands;
    std::vector<std::uint16_t> broadcasts;
};

// A plain button stand-in: Enter/Space when focused and the cmDefault broadcast (when it is
// the default) post its command.
class PushView : public TView {
public:
    PushView(const TRect& r, std::uint16_t cmd, bool isDefault)
        : TView(r), command(cmd), isDefault(isDefault) {
        options |= ofSelectable;
    }
    void handleEvent(TEvent& e) override {
        TView::handleEvent(e);
        if (e.what == evKeyDown && (e.keyDown.keyCode == kbEnter || e.keyDown.charCode() == ' ')) {
            putEvent(TEvent::command(command, this));
            clearEvent(e);
        } else if (e.what == evBroadcast && e.message.command == cmDefault && isDefault) {
            putEvent(TEvent::command(command, this));
            clearEvent(e);
        }
    }
    std::uint16_t command;
    bool isDefault;
};

}  // namespace tv::test
