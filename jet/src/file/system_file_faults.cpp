// The fault hook of the crash tests, asked before the host's write,
// truncate and flush, the same on every system.
#include <algorithm>
#include <vector>

#include "file/system_file.h"

namespace jet {

namespace {

// The first half of the bytes of pieces (a short write's part).
std::vector<std::span<const uint8_t>> firstHalf(std::span<const std::span<const uint8_t>> pieces) {
    size_t total = 0;
    for (std::span<const uint8_t> piece : pieces) total += piece.size();
    std::vector<std::span<const uint8_t>> half;
    // Takes whole pieces in order until half the total is reached, cutting the last piece taken.
    // With pieces of 3 and 5 bytes, left starts at 4: the first piece gives 3 and the second its
    // first 1. A total of 0 or 1 gives no pieces, so nothing is written.
    for (size_t left = total / 2; left > 0 && half.size() < pieces.size();) {
        std::span<const uint8_t> piece = pieces[half.size()];
        half.push_back(piece.first(std::min(piece.size(), left)));
        left -= half.back().size();
    }
    return half;
}

}  // namespace

int64_t SystemFile::writeAt(uint64_t offset, std::span<const uint8_t> bytes, std::string& reason) {
    const Fault fault = faultAt(Operation::Write);
    if (fault == Fault::Fail) {
        reason = kFaultReason;
        return -1;
    }
    // A short write hands the host half the bytes, rounded down: 5 bytes become 2, and a single
    // byte becomes an empty write.
    if (fault == Fault::ShortWrite) bytes = bytes.first(bytes.size() / 2);
    return hostWriteAt(offset, bytes, reason);
}

int64_t SystemFile::writeAt(uint64_t offset, std::span<const std::span<const uint8_t>> pieces,
                            std::string& reason) {
    const Fault fault = faultAt(Operation::Write);
    if (fault == Fault::Fail) {
        reason = kFaultReason;
        return -1;
    }
    if (fault == Fault::ShortWrite) {
        // half points into the caller's pieces and lives until the host call returns.
        const std::vector<std::span<const uint8_t>> half = firstHalf(pieces);
        return hostWriteAt(offset, half, reason);
    }
    return hostWriteAt(offset, pieces, reason);
}

bool SystemFile::truncate(uint64_t size, std::string& reason) {
    // Only Fail changes truncate and flush; a ShortWrite from the hook lets them through as None
    // would.
    if (faultAt(Operation::Truncate) == Fault::Fail) {
        reason = kFaultReason;
        return false;
    }
    return hostTruncate(size, reason);
}

bool SystemFile::flush(std::string& reason) {
    if (faultAt(Operation::Flush) == Fault::Fail) {
        reason = kFaultReason;
        return false;
    }
    return hostFlush(reason);
}

}  // namespace jet
