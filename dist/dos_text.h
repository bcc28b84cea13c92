// The text files of the distribution are kept in the source tree as UTF-8 with LF line ends,
// so they can be read and edited anywhere; the disk holds them the way the programs read
// them: code page 437 with CR LF after every line, the last one included.
#pragma once
#include <string>
#include <string_view>

struct DosTextResult {
    bool ok = false;
    std::string text;   // the code page 437 bytes when ok
    std::string error;  // what was wrong, naming the line, when not ok
};

// LF and CR LF both end a line; a last line without a line end gets one. A character without
// a code page 437 form, a control character or a lone CR refuses the whole text, so a stray
// byte never reaches a printed form unnoticed.
DosTextResult ToDosText(std::string_view utf8);
