// The lines of a DOS text file: every line ends with CR LF, the last one too.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testutil {

inline std::vector<std::string> DosLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, bytes.size()) << "text after the last CR LF";
    return lines;
}

}  // namespace testutil
