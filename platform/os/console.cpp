#include "platform/os/console.h"

#include <deque>
#include <string>

#include "platform/os/console_host.h"
#include "platform/os/cp437.h"

namespace os::console {
namespace {

struct State {
    std::string* sink = nullptr;    // tests: output goes here
    std::string* source = nullptr;  // tests: input comes from here
    int column = 1;
    int row = 1;
    bool pendingWrap = false;  // the cursor stands past the last column until the next character
    int widthOverride = 0;
    std::deque<int> pendingKeys;  // scan codes after the 0 of an extended key
    int pushedBack = -1;          // one byte read ahead and given back
    long scrolls = 0;             // lines the screen has moved up at its bottom
};

State& S() {
    static State state;
    return state;
}

void Emit(std::string_view bytes) {
    if (S().sink) {
        S().sink->append(bytes);
    } else {
        host::WriteOut(bytes);
    }
}

int TerminalSize(bool wantColumns) {
    const int value = host::TerminalSize(wantColumns);
    return value > 0 ? value : (wantColumns ? 80 : 25);
}

int Width() {
    if (S().widthOverride > 0) return S().widthOverride;
    return S().sink ? 80 : TerminalSize(true);
}

int Height() { return S().sink ? 25 : TerminalSize(false); }

void NewLine() {
    S().column = 1;
    S().pendingWrap = false;
    if (S().row < Height()) {
        ++S().row;
    } else {
        ++S().scrolls;  // at the bottom the screen scrolls
    }
}

// The PC's colour numbers in the order of the ANSI colours.
int AnsiColour(int pc) {
    static constexpr int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kMap[pc & 7];
}

// Raw keyboard while a key or a line is read: no echo, no line buffering. Restored on scope exit.
class RawInput {
public:
    RawInput() : active_(!S().source && host::BeginRawInput()) {}
    ~RawInput() {
        if (active_) host::EndRawInput();
    }
    RawInput(const RawInput&) = delete;
    RawInput& operator=(const RawInput&) = delete;
    bool Active() const { return active_; }

private:
    bool active_;
};

// One byte of input; -1 at the end. A positive timeout gives -2 when nothing came in time.
int ReadByte(int timeoutMs = -1) {
    if (S().pushedBack >= 0) {
        const int b = S().pushedBack;
        S().pushedBack = -1;
        return b;
    }
    if (S().source) {
        if (S().source->empty()) return -1;
        const auto b = static_cast<unsigned char>((*S().source)[0]);
        S().source->erase(0, 1);
        return b;
    }
    return host::ReadByte(timeoutMs);
}

// The rest of a UTF-8 character whose first byte is lead; the CP437 byte, or -1 when it has none.
int FinishUtf8(int lead) {
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    std::string bytes(1, static_cast<char>(lead));
    while (extra-- > 0) {
        const int next = ReadByte(50);
        if (next < 0) break;
        bytes += static_cast<char>(next);
    }
    const auto converted = Utf8ToCp437(bytes);
    if (!converted || converted->size() != 1) return -1;
    return static_cast<unsigned char>((*converted)[0]);
}

// Scan codes of the keys a terminal sends as escape sequences.
int ScanCodeOfFinal(char final) {
    switch (final) {
        case 'A': return 72;  // up
        case 'B': return 80;  // down
        case 'C': return 77;  // right
        case 'D': return 75;  // left
        case 'H': return 71;  // home
        case 'F': return 79;  // end
        case 'P': return 59;  // F1
        case 'Q': return 60;
        case 'R': return 61;
        case 'S': return 62;  // F4
        default: return 0;
    }
}

int ScanCodeOfNumber(int n) {
    switch (n) {
        case 1:
        case 7: return 71;  // home
        case 2: return 82;  // insert
        case 3: return 83;  // delete
        case 4:
        case 8: return 79;  // end
        case 5: return 73;  // page up
        case 6: return 81;  // page down
        case 11: return 59;
        case 12: return 60;
        case 13: return 61;
        case 14: return 62;
        case 15: return 63;  // F5
        case 17: return 64;
        case 18: return 65;
        case 19: return 66;
        case 20: return 67;
        case 21: return 68;  // F10
        case 23: return 133;
        case 24: return 134;  // F12
        default: return 0;
    }
}

// After an Esc: the scan code of the sequence that follows, 0 for an unknown one, -1 for a
// lone Esc (nothing followed promptly).
int ReadEscapeSequence() {
    const int second = ReadByte(25);
    if (second != '[' && second != 'O') {
        if (second >= 0) S().pushedBack = second;  // a lone Esc: the next key is a key of its own
        return -1;
    }
    int number = 0;
    int c = ReadByte(25);
    if (second == '[' && c == '[') {  // the Linux console's F1-F5: ESC [ [ A .. E
        c = ReadByte(25);
        return (c >= 'A' && c <= 'E') ? 59 + (c - 'A') : 0;
    }
    while (c >= '0' && c <= '9') {
        number = number * 10 + (c - '0');
        c = ReadByte(25);
    }
    while (c == ';' || (c >= '0' && c <= '9')) c = ReadByte(25);  // modifiers are dropped
    if (c == '~') return ScanCodeOfNumber(number);
    return c > 0 ? ScanCodeOfFinal(static_cast<char>(c)) : 0;
}

void EchoRubOut(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Write("\b \b");
}

}  // namespace

void SetOutputForTesting(std::string* sink) { S().sink = sink; }
void SetInputForTesting(std::string* source) { S().source = source; }
void SetWidthForTesting(int columns) { S().widthOverride = columns; }
void SetCursorForTesting(int column, int row) {
    S().column = column;
    S().row = row;
    S().pendingWrap = false;
}

void ClearScreen() {
    Emit("\x1b[H\x1b[2J");
    S().column = 1;
    S().row = 1;
    S().pendingWrap = false;
}

void SetColour(int foreground, int background) {
    const int fg = (foreground & 8 ? 90 : 30) + AnsiColour(foreground);
    const int bg = (background & 8 ? 100 : 40) + AnsiColour(background);
    Emit("\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + "m");
}

void GotoXY(int column, int row) {
    if (column < 1) column = 1;
    if (row < 1) row = 1;
    Emit("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
    S().column = column;
    S().row = row;
    S().pendingWrap = false;
}

int WhereX() { return S().column; }
int WhereY() { return S().row; }

long ScrollCount() { return S().scrolls; }

void Write(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size() * 2);
    // Asked once per text, not per character: on Windows each question is a call to the console.
    const int width = Width();
    // Where the output does not wrap by itself a full line is ended here, where it would wrap.
    const bool endFullLines = !S().sink && !host::WrapsByItself();
    for (std::size_t i = 0; i < cp437.size(); ++i) {
        const auto b = static_cast<unsigned char>(cp437[i]);
        switch (b) {
            case '\r':
                if (i + 1 < cp437.size() && cp437[i + 1] == '\n') {
                    ++i;
                    out += "\r\n";
                    NewLine();
                } else {
                    out += '\r';
                    S().column = 1;
                    S().pendingWrap = false;
                }
                continue;
            case '\n':
                out += "\r\n";
                NewLine();
                continue;
            case '\a': out += '\a'; continue;
            case '\b':
                out += '\b';
                if (S().column > 1) --S().column;
                S().pendingWrap = false;
                continue;
            default: break;
        }
        if (S().pendingWrap) {
            if (endFullLines) out += "\r\n";
            NewLine();
        }
        AppendUtf8(out, Cp437ToUnicode(b));
        if (S().column >= width) {
            S().pendingWrap = true;  // the terminal wraps at the next character, not now
        } else {
            ++S().column;
        }
    }
    Emit(out);
}

void WriteLine(std::string_view cp437) {
    Write(cp437);
    Write("\r\n");
}

std::string ReadLine(std::size_t maxLen) {
    if (maxLen > 126) maxLen = 126;
    Flush();
    RawInput raw;
    std::string line;
    const bool interactive = raw.Active();
    for (;;) {
        const int c = ReadByte();
        if (c < 0 || c == '\n') break;
        if (c == '\r') {
            if (!interactive) {
                // Input from a file or a pipe: the LF of a CR LF belongs to this line.
                const int next = ReadByte();
                if (next >= 0 && next != '\n') S().pushedBack = next;
            }
            break;
        }
        if (c == 8 || c == 127) {
            if (!line.empty()) {
                line.pop_back();
                EchoRubOut(1);
            }
        } else if (c == 27) {
            if (interactive && ReadEscapeSequence() >= 0) continue;  // a cursor key: ignored
            EchoRubOut(line.size());
            line.clear();
        } else if (c >= 0x80) {
            const int byte = FinishUtf8(c);
            if (byte >= 0 && line.size() < maxLen) {
                line += static_cast<char>(byte);
                Write(std::string(1, static_cast<char>(byte)));
            }
        } else if (c >= 32 && line.size() < maxLen) {
            line += static_cast<char>(c);
            Write(std::string(1, static_cast<char>(c)));
        }
        Flush();  // the echo must show while the line is still being typed
    }
    WriteLine();
    Flush();
    return line;
}

int ReadKey() {
    if (!S().pendingKeys.empty()) {
        const int code = S().pendingKeys.front();
        S().pendingKeys.pop_front();
        return code;
    }
    Flush();
    RawInput raw;
    for (;;) {
        const int c = ReadByte();
        if (c < 0) return -1;
        if (c == 27) {
            const int scan = ReadEscapeSequence();
            if (scan < 0) return 27;
            if (scan == 0) continue;  // a sequence we have no key for
            S().pendingKeys.push_back(scan);
            return 0;
        }
        if (c == '\n') return '\r';
        if (c == 127) return 8;
        if (c >= 0x80) {
            const int byte = FinishUtf8(c);
            if (byte < 0) continue;  // no CP437 form: refused
            return byte;
        }
        return c;
    }
}

void Delay(int milliseconds) {
    Flush();
    host::SleepMilliseconds(milliseconds);
}

void Flush() {
    if (!S().sink) host::FlushOut();
}

HeldOutput::HeldOutput() {
    if (!S().sink) host::Hold(true);
}
HeldOutput::~HeldOutput() {
    if (!S().sink) host::Hold(false);
}

}  // namespace os::console
