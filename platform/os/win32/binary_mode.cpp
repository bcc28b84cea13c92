// Every Windows program of ours reads and writes bytes as POSIX does: the files are CR LF text
// already, and the C runtime must neither add a CR nor stop at a Ctrl+Z; the standard streams
// carry the same bytes as on Linux too (the console writes its own CR LF). The modes are set
// while the program starts, before any file is opened; each program compiles this file in
// itself (see platform/os/CMakeLists.txt), so no library order can leave it out.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#include <initializer_list>

namespace {

const int binaryMode = [] {
    _fmode = _O_BINARY;
    for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
    return _O_BINARY;
}();

}  // namespace
