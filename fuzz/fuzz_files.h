// What the file-reader fuzz targets share: a private directory to put the input in, under the
// name the reader opens, and the fatal file error turned into an exception, so a damaged number
// line (which ends the real program with error 106) ends only the one input, not the run.
#pragma once
#include <fcntl.h>
#include <stdlib.h>  // mkdtemp
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/os/fatal.h"

namespace fuzz {

inline char inputDirectory[] = "/tmp/kesbo-fuzz-XXXXXX";

inline void RemoveInputDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(inputDirectory, ignored);
}

// The directory every input is written to; made once, made the current directory too, so
// readers that open their file by its bare name find it there. It goes when the run ends.
inline const std::string& InputDirectory() {
    static const std::string dir = [] {
        if (mkdtemp(inputDirectory) == nullptr || chdir(inputDirectory) != 0) {
            std::perror("kesbo fuzz: temporary directory");
            std::abort();
        }
        std::atexit(RemoveInputDirectory);
        return std::string(inputDirectory);
    }();
    return dir;
}

// Replaces the file `name` in the input directory with exactly these bytes.
inline void PutFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string path = InputDirectory() + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

struct FatalFileError {};

// Runs read(); true when it ended with a fatal file error. The hook that turns the error into
// an exception is taken off the list when it runs, so it is put back for the next input.
inline bool hooked = false;

template <class Read>
bool EndsWithFatalError(Read read) {
    if (!hooked) {
        os::AddFatalCleanup([] { throw FatalFileError{}; });
        hooked = true;
    }
    try {
        read();
    } catch (const FatalFileError&) {
        hooked = false;
        return true;
    }
    return false;
}

}  // namespace fuzz
