// The entries of one index page, whole (the page's shared prefix put back),
// back to back in one buffer with the end of each: an entry goes in or out
// by moving the bytes after it, and a page of entries takes about its own
// size in memory.
//
// The buffer's free room is a gap at the place the last entry went in:
// entries that arrive one after the other at rising places in the middle
// of a page (a date many rows share, row after row) move only the bytes
// between two of them, not every byte after each. The ends count as if
// there were no gap; every change but an insert (or an entry written over
// by one of its size) closes it first.
//
// Positions and the lengths given to overwrite are the caller's to get
// right; the invariant checks (write/invariant.h) stop on a wrong one.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "write/invariant.h"

namespace jet::wr {

// The number of leading bytes a and b share: eight bytes at a time, for
// entries are short and compared often. The first byte that differs is
// the lowest set byte of their difference (little-endian loads) or the
// highest (big-endian).
inline size_t commonPrefix(std::string_view a, std::string_view b) {
    const size_t most = a.size() < b.size() ? a.size() : b.size();
    size_t n = 0;
    for (; n + 8 <= most; n += 8) {
        uint64_t x = 0;
        uint64_t y = 0;
        std::memcpy(&x, a.data() + n, 8);
        std::memcpy(&y, b.data() + n, 8);
        if (x != y) {
            const uint64_t differ = x ^ y;
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                        : std::countl_zero(differ);
            return n + static_cast<size_t>(bit) / 8;
        }
    }
    while (n < most && a[n] == b[n]) ++n;
    return n;
}

// Whether a comes before b in the order of index entries (bytewise,
// unsigned; a prefix before what it starts).
inline bool bytesBefore(std::string_view a, std::string_view b) {
    const size_t n = commonPrefix(a, b);
    if (n == a.size() || n == b.size()) return a.size() < b.size();
    return static_cast<uint8_t>(a[n]) < static_cast<uint8_t>(b[n]);
}

class IndexEntries {
public:
    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](size_t i) const {
        return {bytes_.data() + placed(start(i)), ends_[i] - start(i)};
    }
    std::string_view front() const { return (*this)[0]; }
    std::string_view back() const { return (*this)[size() - 1]; }
    // The bytes of the entries [first, end) together.
    size_t bytes(size_t first, size_t end) const { return start(end) - start(first); }
    size_t bytes() const { return ends_.empty() ? 0 : ends_.back(); }

    // The entry's bytes lie outside this buffer (insert and replace).
    void insert(size_t at, std::string_view entry);
    void push_back(std::string_view entry) { insert(size(), entry); }
    void erase(size_t at);
    void replace(size_t at, std::string_view entry);
    // Writes the bytes over the start of the entry (no longer than it).
    void overwrite(size_t at, std::string_view bytes) {
        if constexpr (kCheckInvariants) checkOverwrite(at, bytes.size());
        std::memcpy(bytes_.data() + placed(start(at)), bytes.data(), bytes.size());
    }
    // The entries [first, end), copied.
    IndexEntries slice(size_t first, size_t end) const;
    // Keeps the first count entries.
    void truncate(size_t count);
    void clear();

private:
    // The invariant checks: an entry that exists, a length that fits it.
    void checkEntry(std::string_view routine, size_t at) const;
    void checkOverwrite(size_t at, size_t length) const;

    size_t start(size_t i) const { return i == 0 ? 0 : ends_[i - 1]; }
    // Where the entry bytes at that offset lie in the buffer (past the gap
    // from its place on).
    size_t placed(size_t offset) const { return offset < gapAt_ ? offset : offset + gap_; }
    void shiftEnds(size_t from, int64_t by);
    // The gap moved to the place given, at least room bytes wide.
    void openGap(size_t at, size_t room);
    // The buffer without a gap: the entries, and only them.
    void closeGap();

    std::string bytes_;
    size_t gapAt_ = 0;  // an entry's start, or the end
    size_t gap_ = 0;
    std::vector<uint32_t> ends_;
};

}  // namespace jet::wr
