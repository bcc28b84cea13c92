// What one till knows for its run: its name, and for each item directory it works on, whose
// record file is whose. Held by the program's state and passed to the operations that need
// it, so a test makes and drops one as it likes.
//
// A till's name is the host's name and its start directory (the installation: it owns the
// ACCOUNTS.KES there), and a slot number: two tills started in one directory on one host each
// hold a slot lock TILLn.LCK there for their run, the first free from 1, so a till started
// again while the other runs gets its old name back.
//
// Whose file is it: the journal says which till wrote each record file last. A file this till
// wrote is its own, one another till wrote is not. A file no journal line names (written
// before there was a journal, or by hand) is this till's when it was in the directory, as it is
// now, when this till first looked there (at its start), and another till's when it appeared
// or changed since.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "items/item_files.h"
#include "platform/os/dos_path.h"

namespace os {
class FileLock;
}

struct TillDirectory {
    bool started = false;                          // the files there were taken in
    std::map<std::string, os::FileIdentity> seen;  // record file name (upper case) -> identity
    std::map<std::string, std::string> writers;    // record file name -> the till that wrote it last
    std::int64_t journalEnd = 0;                   // the journal is read up to here
    int journalLine = 0;
    std::vector<int> unreadableLines;  // journal lines that could not be read
};

class TillState {
public:
    // A till with this name (host:directory#slot); the installation is the name without "#slot".
    explicit TillState(std::string name = "local:.#1");
    TillState(TillState&&) noexcept;
    TillState& operator=(TillState&&) noexcept;
    ~TillState();

    const std::string& Name() const { return name_; }
    const std::string& Installation() const { return installation_; }
    // The till's own name for a finished record file waiting for its number: TILLxxxx.TMP.
    const std::string& StagingName() const { return staging_; }
    TillDirectory& Directory(std::string_view filePath);

    // What recovering an operation that stopped half-way tells the operator. By default the
    // texts are kept in Notices() for the command to show; the start sets its console here.
    std::function<void(const std::string&)> tell;
    std::vector<std::string>& Notices() { return notices_; }

    void HoldSlot(std::unique_ptr<os::FileLock> slot);
    // A till shows WIPER that it runs (items/till_presence.h); a companion program does not.
    bool HoldsPresence() const { return presence_; }
    void HoldNoPresence() { presence_ = false; }

private:
    std::string name_;
    std::string installation_;
    std::string staging_;
    std::map<std::string, TillDirectory> directories_;
    std::vector<std::string> notices_;
    std::unique_ptr<os::FileLock> slot_;
    bool presence_ = true;
};

// The till of this program: host, current directory and the first slot free there.
TillState OpenTill();
// A companion program of this installation (LEDGR, WIPER): it settles what stopped, with the
// installation's ACCOUNTS.KES, but writes no record file of its own.
TillState CompanionTill(std::string_view program);
// The installation part of a till's name.
std::string InstallationOf(std::string_view tillName);

// The record file name (upper case, no directory) of an item number: "SOLD7.INF".
std::string RecordKey(std::string_view fileName);

// Takes in what the item directory holds at start: called once, after any recovery and the
// start-up scan, with the LastItemNumber it found. An item file numbered above it appeared
// after the scan, so it counts as another till's.
void NoteRecordsAtStart(TillState& till, std::string_view filePath, std::int16_t lastItemNumber);
// After this till wrote a record file, it is its own.
void NoteOwnRecord(TillState& till, std::string_view filePath, ItemFileKind kind, std::string_view number);
// True when the record file exists (a plain file) and is another till's.
bool MadeAtAnotherTill(TillState& till, std::string_view filePath, ItemFileKind kind,
                       std::string_view number);
