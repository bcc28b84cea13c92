// A small program on the framework for the terminal tests and benchmarks: a dialog with an
// input line, buttons with hot keys, box drawing and the pound sign, on the terminal screen.
// The top row shows the code of the last key the program got, as the key decoder made it.
//   F2       opens the dialog again          Alt-X  ends the program
// The dialog: "~G~reet" greets the name typed; OK and Cancel close it, and the desktop then
// shows which command ended it and the name.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/tv/button.h"
#include "platform/tv/commands.h"
#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/draw_buffer.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/program.h"
#include "platform/tv/static_text.h"
#include "platform/tv/status_line.h"
#include "platform/tv/terminal_screen.h"

namespace {

using namespace tv;

enum : std::uint16_t { cmGreet = 100, cmOpenDialog = 101 };

// A row of text in fixed colours: the last key at the top, the dialog's outcome below it.
class TInfoLine : public TView {
public:
    TInfoLine(const TRect& r, std::string text) : TView(r), text_(std::move(text)) {}
    void setText(std::string text) {
        text_ = std::move(text);
        drawView();
    }
    void showKey(const KeyDownEvent& key) {
        char text[48];
        std::snprintf(text, sizeof text, "Key: 0x%04X mods %u", key.keyCode, key.modifiers);
        setText(text);
    }
    void draw() override {
        TDrawBuffer b;
        b.moveChar(0, ' ', 0x70, size.x);
        b.moveStr(1, text_, 0x70);
        writeLine(0, 0, size.x, 1, b);
    }

private:
    std::string text_;
};

class TDemoDialog : public TDialog {
public:
    TDemoDialog() : TDialog(TRect(10, 3, 70, 19), "Demo dialog") {
        make<TStaticText>(TRect(2, 2, 58, 3),
                          "Box \xC9\xCD\xBB \xDA\xC4\xBF shades \xB0\xB1\xB2\xDB price \x9C"
                          "5 \x13");
        greeting_ = make<TStaticText>(TRect(2, 6, 58, 7), "");
        make<TButton>(TRect(2, 11, 14, 13), "~G~reet", cmGreet, bfNormal);
        make<TButton>(TRect(16, 11, 26, 13), "~O~K", cmOK, bfDefault);
        make<TButton>(TRect(28, 11, 40, 13), "Cancel", cmCancel, bfNormal);
        // Inserted last, so it has the focus when the dialog opens.
        name_ = make<TInputLine>(TRect(10, 4, 42, 5), 30);
        make<TLabel>(TRect(2, 4, 9, 5), "~N~ame", name_);
    }
    void handleEvent(TEvent& event) override {
        TDialog::handleEvent(event);
        if (event.what == evCommand && event.message.command == cmGreet) {
            greeting_->setText("Hello, " + name_->value());
            clearEvent(event);
        }
    }
    std::string name() const { return name_->value(); }

private:
    TInputLine* name_;
    TStaticText* greeting_;
};

class TDemoApp : public TProgram {
public:
    explicit TDemoApp(TScreenBackend& screen) : TProgram(screen) {
        init();
        TPoint s = screen.size();
        keyEcho_ = make<TInfoLine>(TRect(0, 0, s.x, 1), "Key: none");
        result_ = deskTop->make<TInfoLine>(TRect(2, 20, 78, 21), "No dialog ended yet");
        putEvent(TEvent::command(cmOpenDialog));
    }
    void getEvent(TEvent& event) override {
        TProgram::getEvent(event);
        if (event.what == evKeyDown) keyEcho_->showKey(event.keyDown);
    }
    void handleEvent(TEvent& event) override {
        TProgram::handleEvent(event);
        if (event.what == evCommand && event.message.command == cmOpenDialog) {
            clearEvent(event);
            runDialog();
        }
    }

protected:
    std::unique_ptr<TStatusLine> initStatusLine(TRect r) override {
        return std::make_unique<TStatusLine>(
            TRect(r.a.x, r.b.y - 1, r.b.x, r.b.y),
            std::vector<TStatusItem>{{"~Alt-X~ Exit", kbAltX, cmQuit}, {"~F2~ Dialog", kbF2, cmOpenDialog}});
    }

private:
    void runDialog() {
        std::string name;
        std::uint16_t ended = executeDialog(std::make_unique<TDemoDialog>(), [&](TDialog& d, std::uint16_t) {
            name = static_cast<TDemoDialog&>(d).name();
        });
        result_->setText("Dialog ended with " + std::to_string(ended) + ", name " + name);
    }

    TInfoLine* keyEcho_;
    TInfoLine* result_;
};

}  // namespace

int main() {
    std::string error;
    std::unique_ptr<TTerminalScreen> screen = TTerminalScreen::open(&error);
    if (!screen) {
        std::fprintf(stderr, "terminal demo: %s\n", error.c_str());
        return 2;
    }
    TDemoApp app(*screen);
    app.run();
    return 0;
}
