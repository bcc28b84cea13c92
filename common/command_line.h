// The two questions that every console program of the distribution answers on its command line
// in the same way: --help (how to call it) and --version (its name and the build's version).
// Kept in one place so that the programs cannot drift apart in how they answer.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/console.h"
#include "platform/os/cp437.h"

enum class InfoRequest { none, help, version };

// "/?" is how DOS and Windows programs are asked for their usage; it means the same everywhere.
inline InfoRequest QuestionOf(std::string_view arg) {
    if (arg == "--help" || arg == "-h" || arg == "/?") return InfoRequest::help;
    if (arg == "--version") return InfoRequest::version;
    return InfoRequest::none;
}
inline bool IsQuestion(std::string_view arg) { return QuestionOf(arg) != InfoRequest::none; }

// What a command line asks for when it is one of the two questions alone.
inline InfoRequest AskedForInfo(const std::vector<std::string>& args) {
    return args.size() == 1 ? QuestionOf(args[0]) : InfoRequest::none;
}

// The line --version starts with, as GNU programs write it: "ledgr (KESBO) 2.0.0".
inline std::string VersionLine(std::string_view program, std::string_view version) {
    return std::string(program) + " (KESBO) " + std::string(version);
}

// All that --version writes: the version line, then the copyright and the licence (LICENSE).
inline std::string VersionText(std::string_view program, std::string_view version) {
    return VersionLine(program, version) +
           "\r\n"
           "Copyright (c) 2026 The KESBO authors\r\n"
           "MIT License: free to use, copy, change and pass on; no warranty.\r\n"
           "Full terms: LICENSE.TXT (Windows), /usr/share/doc/kesbo/copyright (Debian).\r\n";
}

// The first question among the arguments, wherever it stands; none when there is no question.
inline InfoRequest FirstQuestion(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (IsQuestion(arg)) return QuestionOf(arg);
    }
    return InfoRequest::none;
}

// The exit code of a command line that a program answers by itself, for a program that reads
// no argument but the two questions: 0 after the usage or the version, 1 after naming an
// argument it does not know (followed by the usage, so the caller learns what would work).
// nullopt for the empty command line: the program is to do its work.
inline std::optional<int> AnswerCommandLine(const std::vector<std::string>& args, std::string_view label,
                                            std::string_view program, std::string_view version,
                                            std::string_view usage) {
    if (args.empty()) return std::nullopt;
    int code = 0;
    switch (AskedForInfo(args)) {
        case InfoRequest::help: os::console::Write(usage); break;
        case InfoRequest::version: os::console::Write(VersionText(program, version)); break;
        case InfoRequest::none: {
            // The first argument that is no question; when every one is ("--help --version"),
            // the second, since the questions are asked one at a time.
            std::size_t odd = 0;
            while (odd < args.size() && IsQuestion(args[odd])) ++odd;
            if (odd == args.size()) odd = 1;
            os::console::WriteLine(std::string(label) + ": unknown argument " +
                                   os::Utf8ToCp437(args[odd]).value_or("?") + ".");
            os::console::Write(usage);
            code = 1;
            break;
        }
    }
    os::console::Flush();
    return code;
}

// For a program that ignores its command line but for the two questions (the main program):
// the first question among the arguments is answered (exit code 0); nullopt when none is asked,
// whatever else the line holds.
inline std::optional<int> AnswerQuestionsOnly(const std::vector<std::string>& args, std::string_view program,
                                              std::string_view version, std::string_view usage) {
    switch (FirstQuestion(args)) {
        case InfoRequest::none: return std::nullopt;
        case InfoRequest::help: os::console::Write(usage); break;
        case InfoRequest::version: os::console::Write(VersionText(program, version)); break;
    }
    os::console::Flush();
    return 0;
}
