// File copies that never leave a half-written file under the real name and
// that are checked before anything relies on them.
//
// copy() writes the file under a hidden temporary name in the target's folder
// (a name beginning with "."), then compares the copy with its source: same
// size, same bytes. commit() flushes the pending copies to disk (one syncfs
// per file system, so a large tree does not pay one flush per file) and
// renames each into place; only a copy that reached its real name goes into
// the ledger. copy() commits by itself when many copies or bytes are pending.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "shiftwell/relocation/copy_hosts.h"
#include "shiftwell/relocation/copy_ledger.h"

namespace shiftwell {

// Lets a test make a copy fail as a full disk or an unreadable file would:
// called with the source's Windows path; a non-zero errno value (ENOSPC,
// EIO, EACCES) fails that copy while it is being written.
using CopyFault = std::function<int(std::string_view source)>;

class VerifiedCopier {
public:
    VerifiedCopier(platform::FileSystem& fs, CopyLedger& ledger);
    ~VerifiedCopier();  // commits what is still pending
    VerifiedCopier(const VerifiedCopier&) = delete;
    VerifiedCopier& operator=(const VerifiedCopier&) = delete;

    // Copies `from` to `to` (Windows paths), replacing a file of that name at
    // the next commit. Throws platform::VbError with the run time's number:
    // 53 no source, 76 no target folder, 75 a read-only or folder target,
    // 61 disk full, 57 a read error or a copy that differs from its source.
    void copy(std::string_view from, std::string_view to);
    // copy() for a file whose source name this run removes afterwards (the
    // relocation's walkers): when the target's folder lies on the source's
    // file system, the copy is the file itself under a second name (a hard
    // link), with nothing to write or compare; otherwise a copy() as above.
    // Writers of the platform layer give such a name its own content before
    // they change it, so a change never reaches the source.
    void relocate(std::string_view from, std::string_view to);
    // copy() and commit() of that one file; throws when it cannot be renamed.
    void copyNow(std::string_view from, std::string_view to);
    // Flushes and renames every pending copy; returns how many failed (their
    // temporary files are removed, their sources stay out of the ledger).
    std::size_t commit();
    // Drops every pending copy: its temporary file is removed, its source
    // stays out of the ledger (a run that stops keeps its old files).
    void discard();

    void setFault(CopyFault fault) { fault_ = std::move(fault); }

private:
    struct Pending {
        std::string temp;    // host path of the checked copy
        std::string target;  // host path of the real name
        std::string source;  // full Windows path, for the ledger
        std::uint64_t device = 0;
        bool replaces = false;  // the real name existed when the copy was made
        bool shared = false;    // the temporary is a second name of the source, not a copy
    };
    enum class Placement { Copy, ShareWhenOneFileSystem };
    void place(std::string_view from, std::string_view to, Placement placement);
    bool shareInto(const std::string& sourceHost, Pending& pending);
    void writeCopy(const std::string& sourceHost, const std::string& target, Pending pending);
    bool takeName(const Pending& p);
    std::string tempName(const std::string& folderHost);

    platform::FileSystem& fs_;
    CopyLedger& ledger_;
    CopyHosts hosts_;  // the batch's folders, resolved once
    std::string pid_;
    CopyFault fault_;
    std::vector<Pending> pending_;
    std::uint64_t pendingBytes_ = 0;
    std::uint64_t counter_ = 0;
    std::string deviceFolder_;  // the last target folder and its file system
    std::uint64_t folderDevice_ = 0;
    std::vector<char> bufferA_, bufferB_;  // for the host's copy and comparison
};

}  // namespace shiftwell
