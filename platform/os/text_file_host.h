// Shared between the host-neutral part of TextFile (text_file_buffer.cpp) and the host's part.
#pragma once

namespace os {

// The fatal error number of a failed write: its DOS number, 101 (disk write error) for a cause
// without a number of its own.
int TextFileWriteErrorNumber(int err);

}  // namespace os
