#include "shiftwell/relocation/verified_copy.h"

#include <filesystem>
#include <set>

#include "host_copy.h"
#include "platform/attributes.h"
#include "platform/host_entry.h"
#include "platform/vb_error.h"

namespace shiftwell {
namespace {

constexpr std::size_t kMaxPendingFiles = 4096;
constexpr std::uint64_t kMaxPendingBytes = 512ull << 20;

using hostcopy::hostPath;

// The target is the source's own directory entry, reached under another
// Windows name (a second spelling, a drive mapped onto the same folder, a
// linked folder): a "copy" there writes nothing new, and the source's later
// removal would take the only copy with it. A second name of the file in
// another entry (a hard link) is a copy of its own and is not this.
bool sameEntry(const std::string& sourceHost, const std::string& targetHost) {
    const std::filesystem::path sp = hostPath(sourceHost), tp = hostPath(targetHost);
    const auto s = platform::hostEntryOfName(sp), t = platform::hostEntryOfName(tp);
    if (!s || !t || s->identity != t->identity) return false;
    const auto sd = platform::hostEntry(sp.parent_path()), td = platform::hostEntry(tp.parent_path());
    return sd && td && sd->identity == td->identity && sp.filename() == tp.filename();
}

// Both names are one file (a second name made by an earlier run).
bool oneFile(const std::string& a, const std::string& b) {
    const auto ea = platform::hostEntryOfName(hostPath(a)), eb = platform::hostEntryOfName(hostPath(b));
    return ea && eb && ea->identity == eb->identity;
}

}  // namespace

VerifiedCopier::VerifiedCopier(platform::FileSystem& fs, CopyLedger& ledger)
    : fs_(fs), ledger_(ledger), hosts_(fs), pid_(hostcopy::processNumber()) {}

VerifiedCopier::~VerifiedCopier() {
    try {
        commit();
    } catch (...) {
        // A destructor cannot report; uncommitted copies stay hidden temporaries.
    }
}

std::string VerifiedCopier::tempName(const std::string& folderHost) {
    return folderHost + "/.~qvcopy-" + pid_ + "-" +
           std::to_string(++counter_) + ".part";
}

void VerifiedCopier::copy(std::string_view from, std::string_view to) { place(from, to, Placement::Copy); }

void VerifiedCopier::relocate(std::string_view from, std::string_view to) {
    place(from, to, Placement::ShareWhenOneFileSystem);
}

void VerifiedCopier::place(std::string_view from, std::string_view to, Placement placement) {
    const std::string source = fs_.fullPathText(from);
    const std::string target = fs_.fullPathText(to);
    const auto sourceHost = hosts_.source(source);
    if (!sourceHost) {
        throw platform::VbError(platform::vberr::kFileNotFound, "FileCopy: " + source + ": no such file");
    }
    const CopyHosts::Target found = hosts_.target(target);  // 76 without its folder
    const std::string& targetHost = found.host;
    const auto existing = found.listedAbsent ? std::nullopt : platform::hostEntry(hostPath(targetHost));
    const bool replaces = existing.has_value();
    if (replaces && (existing->folder || (fs_.getAttr(target) & platform::attr::kReadOnly) != 0)) {
        throw platform::VbError(platform::vberr::kPathFileAccess,
                                "FileCopy: " + target + ": a folder or a read-only file");
    }
    if (replaces && sameEntry(*sourceHost, targetHost)) {
        throw platform::VbError(platform::vberr::kPathFileAccess,
                                "FileCopy: " + target + ": the target is the source itself");
    }
    Pending pending{tempName(hostcopy::hostText(hostPath(targetHost).parent_path())), targetHost, source, 0,
                    replaces};
    if (placement == Placement::ShareWhenOneFileSystem && shareInto(*sourceHost, pending)) {
        pending_.push_back(std::move(pending));
    } else {
        writeCopy(*sourceHost, target, std::move(pending));
    }
    if (pending_.size() >= kMaxPendingFiles || pendingBytes_ >= kMaxPendingBytes) {
        commit();
    }
}

// The file itself under a second name: nothing to write or to compare, and
// the old name's removal later leaves the content where it is. Never for a
// copy the caller keeps beside its source (see relocate()). The link fails
// across file systems (and for anything unusual about the source, which the
// copy then reports), and the file is copied byte by byte.
bool VerifiedCopier::shareInto(const std::string& sourceHost, Pending& pending) {
    const std::string folderHost = hostcopy::hostText(hostPath(pending.target).parent_path());
    if (folderHost != deviceFolder_) {
        const auto folder = platform::hostEntry(hostPath(folderHost));
        if (!folder) return false;
        deviceFolder_ = folderHost;
        folderDevice_ = folder->identity.volume;
    }
    if (fault_) {
        if (const int err = fault_(pending.source)) platform::throwFromErrno(err, "VerifiedCopier", pending.source);
    }
    if (!hostcopy::link(sourceHost, pending.temp)) return false;
    pending.device = folderDevice_;
    pending.shared = true;
    return true;
}

void VerifiedCopier::writeCopy(const std::string& sourceHost, const std::string& target, Pending pending) {
    const hostcopy::Copied copied = hostcopy::writeChecked(sourceHost, pending.temp, pending.source, target, fault_,
                                                           hostcopy::Buffers{bufferA_, bufferB_});
    pending.device = copied.volume;
    pendingBytes_ += copied.size;
    pending_.push_back(std::move(pending));
}

void VerifiedCopier::copyNow(std::string_view from, std::string_view to) {
    copy(from, to);
    if (commit() != 0) {
        throw platform::VbError(platform::vberr::kPathFileAccess,
                                "FileCopy: " + fs_.fullPathText(to) + ": cannot take its name");
    }
}

// Every pending copy is durable before the first rename (one flush per file
// system seen, see hostcopy::flushFileSystem), and a rename is atomic: after
// a crash a name holds the old file, or the whole new one.
std::size_t VerifiedCopier::commit() {
    if (pending_.empty()) return 0;
    std::set<std::uint64_t> flushed, unflushed;
    for (const Pending& p : pending_) {
        if (flushed.count(p.device) != 0 || unflushed.count(p.device) != 0) continue;
        (hostcopy::flushFileSystem(p.temp) ? flushed : unflushed).insert(p.device);
    }
    hosts_.forget();
    deviceFolder_.clear();
    std::size_t failed = 0;
    for (const Pending& p : pending_) {
        // A copy whose file system could not be flushed never takes its name.
        if (flushed.count(p.device) != 0 && takeName(p)) {
            ledger_.recordVerified(p.source);
        } else {
            hostcopy::removeName(p.temp);
            ++failed;
        }
    }
    pending_.clear();
    pendingBytes_ = 0;
    return failed;
}

void VerifiedCopier::discard() {
    for (const Pending& p : pending_) hostcopy::removeName(p.temp);
    pending_.clear();
    pendingBytes_ = 0;
    hosts_.forget();
    deviceFolder_.clear();
}

// A rename onto another name of the same file does nothing and leaves the
// temporary name (a second run finds the first run's shared name in place):
// then the temporary name goes and the target already is the file.
bool VerifiedCopier::takeName(const Pending& p) {
    if (p.replaces && oneFile(p.temp, p.target)) return hostcopy::removeName(p.temp);
    return hostcopy::takeName(p.temp, p.target, !p.shared);
}

}  // namespace shiftwell
