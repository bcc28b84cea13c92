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

inline InfoRequest QuestionOf(std::string_view arg) {
    if (arg == "--help" || arg == "-h") return InfoRequest::help;
    if (arg == "--version") return InfoRequest::version;
    return InfoRequest::none;
}
inline bool IsQuestion(std::string_view arg) { return QuestionOf(arg) != InfoRequest::none; }

// What a command line asks for when it is one of the two questions alone.
inline InfoRequest AskedForInfo(const std::vector<std::string>& args) {
    return args.size() == 1 ? QuestionOf(args[0]) : InfoRequest::none;
}

// The line --version writes, as GNU programs write it: "ledgr (KESBO) 2.0.0".
inline std::string VersionLine(std::string_view program, std::string_view version) {
    return std::string(program) + " (KESBO) " + std::string(version);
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
        case InfoRequest::version: os::console::WriteLine(VersionLine(program, version)); break;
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
