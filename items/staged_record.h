// Writing one file of the item directory as a whole operation (items/till_session.h): its own
// writer, opened before anything changes, and the same lines staged under the till's name, from
// which a stop between the journal line and the writer's close is finished.
#pragma once
#include <string_view>

#include "common/file_helpers.h"
#include "platform/os/dos_path.h"
#include "platform/os/text_file.h"

inline void DropStaging(std::string_view stagingPath) {
    int ignored = 0;
    os::RemoveFile(stagingPath, ignored);
}

// A record file written whole under the till's staging name, before anything else changes.
template <typename Write>
bool Stage(std::string_view stagingPath, Write write) {
    os::TextFile file;
    if (!OpenForWriting(file, stagingPath)) return false;
    write(file);
    file.Close();
    return true;
}

// A record file that replaces (or may replace) one of its name: its own writer, so that it
// refuses a file the user may not write and follows a link as every writer does, and the
// staged copy beside it.
template <typename Write>
bool OpenRecord(os::TextFile& writer, std::string_view stagingPath, std::string_view target, Write write) {
    if (!OpenForWriting(writer, target)) return false;
    write(writer);
    if (Stage(stagingPath, write)) return true;
    writer.Abandon();
    return false;
}

// Puts the record file in place; the staged copy is no longer needed.
inline void CloseRecord(os::TextFile& writer, std::string_view stagingPath) {
    writer.Close();
    DropStaging(stagingPath);
}
