// The run journal's file in Shiftwell's folder. Each write puts a whole new
// journal in place of the old one, flushed to disk before it takes the
// name, so a crash at any moment leaves the one or the other whole.
#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"
#include "shiftwell/run/run_journal.h"

namespace shiftwell {

// A journal that cannot be written or read; the text names the file and why.
class JournalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JournalFile {
public:
    // appPath: Shiftwell's folder with its trailing "\".
    JournalFile(platform::FileSystem& fs, std::string appPath);

    std::string path() const { return appPath_ + kRunJournalName; }
    // The journal there; nothing when there is none. JournalError when a
    // file is there that is not a journal this program can read.
    std::optional<RunJournal> read() const;
    // Throws JournalError; the journal on disk is then the earlier one.
    void write(const RunJournal& journal);

private:
    platform::FileSystem& fs_;
    std::string appPath_;
};

}  // namespace shiftwell
