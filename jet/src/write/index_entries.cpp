/*
 * Keeps an index page's entries in one byte buffer with a movable gap. insert moves the gap to the
 * entry's place, copies the entry into the gap's front and leaves the rest of the gap right after
 * it. erase, a replace of another size and truncate first close the gap, so they work on the
 * entries alone, and leave gapAt_ at the end. Entry ends are counted without the gap and are moved
 * by shiftEnds after each change; placed maps an offset into the buffer. Position checks here run
 * only when kCheckInvariants holds.
 */
#include "write/index_entries.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace jet::wr {

namespace {

// Room taken by the first entry that goes in: a page's bytes and a
// page's worth of short entries.
constexpr size_t kFirstBytes = 4096;
constexpr size_t kFirstEntries = 256;

}  // namespace

// A position equal to size() is refused here because it names no entry, though insert accepts it
// as the place after the last.
void IndexEntries::checkEntry(std::string_view routine, size_t at) const {
    if (at >= size()) {
        invariantBroken(routine, "entry " + std::to_string(at) + " does not exist (" + std::to_string(size()) +
                                     " entries)");
    }
}

void IndexEntries::checkOverwrite(size_t at, size_t length) const {
    checkEntry("IndexEntries::overwrite", at);
    const size_t entryLength = ends_[at] - start(at);
    if (length > entryLength) {
        invariantBroken("IndexEntries::overwrite", std::to_string(length) + " bytes written over entry " +
                                                       std::to_string(at) + " of " + std::to_string(entryLength) +
                                                       " bytes");
    }
}

// Modulo 2^32: a shift down adds its complement. Eight ends a step, in
// plain unsigned words, so that the compiler adds them as one vector.
void IndexEntries::shiftEnds(size_t from, int64_t by) {
    const auto step = static_cast<uint32_t>(by);
    uint32_t* end = ends_.data() + ends_.size();
    uint32_t* at = ends_.data() + from;
    for (; end - at >= 8; at += 8) {
        for (size_t i = 0; i < 8; ++i) at[i] += step;
    }
    for (; at < end; ++at) *at += step;
}

void IndexEntries::openGap(size_t at, size_t room) {
    // Too little room: the gap goes to the end and grows by at least the bytes held, so the buffer
    // about doubles. Example: 10 bytes held and a 5-byte entry give a 4096-byte gap at offset 10,
    // in a 4106-byte buffer.
    if (gap_ < room) {
        closeGap();
        // A page's worth at once: a page fills entry by entry.
        const size_t size = bytes_.size();
        gap_ = std::max({size, room, kFirstBytes});
        bytes_.resize(size + gap_);
        gapAt_ = size;
    }
    char* data = bytes_.data();
    // Bytes between the new place and the gap cross it. Bytes before the gap move up past it, and
    // bytes after it move down in front of it, so the gap keeps its width.
    if (at < gapAt_) {
        std::memmove(data + at + gap_, data + at, gapAt_ - at);
    } else if (at > gapAt_) {
        std::memmove(data + gapAt_, data + gapAt_ + gap_, at - gapAt_);
    }
    gapAt_ = at;
}

void IndexEntries::closeGap() {
    if (gap_ == 0) return;
    const size_t size = bytes();
    std::memmove(bytes_.data() + gapAt_, bytes_.data() + gapAt_ + gap_, size - gapAt_);
    bytes_.resize(size);
    gapAt_ = size;
    gap_ = 0;
}

void IndexEntries::insert(size_t at, std::string_view entry) {
    if constexpr (kCheckInvariants) {
        if (at > size()) {
            invariantBroken("IndexEntries::insert", "position " + std::to_string(at) + " lies past the end of " +
                                                        std::to_string(size()) + " entries");
        }
    }
    if (ends_.size() == ends_.capacity()) ends_.reserve(std::max(2 * ends_.capacity(), kFirstEntries));
    const size_t begin = start(at);
    openGap(begin, entry.size());
    std::memcpy(bytes_.data() + begin, entry.data(), entry.size());
    // What is left of the gap now lies right after the new entry, where the next entry in order
    // goes in without any move.
    gapAt_ += entry.size();
    gap_ -= entry.size();
    // The new end starts at begin; shiftEnds, from at, adds the length to it and to every end
    // after it.
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint32_t>(begin));
    shiftEnds(at, static_cast<int64_t>(entry.size()));
}

void IndexEntries::erase(size_t at) {
    if constexpr (kCheckInvariants) checkEntry("IndexEntries::erase", at);
    closeGap();
    const size_t begin = start(at);
    const size_t length = ends_[at] - begin;
    bytes_.erase(begin, length);
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(at));
    shiftEnds(at, -static_cast<int64_t>(length));
    // gap_ is zero after closeGap, and with gapAt_ at the end placed returns offsets unchanged.
    gapAt_ = bytes_.size();
}

void IndexEntries::replace(size_t at, std::string_view entry) {
    if constexpr (kCheckInvariants) checkEntry("IndexEntries::replace", at);
    const size_t begin = start(at);
    const size_t length = ends_[at] - begin;
    if (entry.size() == length) {
        // Mostly a node's entry for a child whose last entry changed: the
        // same size, written over in place.
        std::memcpy(bytes_.data() + placed(begin), entry.data(), length);
        return;
    }
    closeGap();
    bytes_.replace(begin, length, entry);
    shiftEnds(at, static_cast<int64_t>(entry.size()) - static_cast<int64_t>(length));
    gapAt_ = bytes_.size();
}

IndexEntries IndexEntries::slice(size_t first, size_t end) const {
    if constexpr (kCheckInvariants) {
        if (first > end || end > size()) {
            invariantBroken("IndexEntries::slice", "entries " + std::to_string(first) + " to " +
                                                       std::to_string(end) + " do not lie within " +
                                                       std::to_string(size()) + " entries");
        }
    }
    IndexEntries part;
    const size_t base = start(first);
    part.bytes_.reserve(start(end) - base);
    // operator[] steps over the gap, so the copy has none; its ends are the old ones less the
    // start of the first entry taken.
    for (size_t i = first; i < end; ++i) part.bytes_ += (*this)[i];
    part.gapAt_ = part.bytes_.size();
    part.ends_.reserve(end - first);
    for (size_t i = first; i < end; ++i) part.ends_.push_back(static_cast<uint32_t>(ends_[i] - base));
    return part;
}

void IndexEntries::truncate(size_t count) {
    if constexpr (kCheckInvariants) {
        if (count > size()) {
            invariantBroken("IndexEntries::truncate", "keeping " + std::to_string(count) + " of " +
                                                          std::to_string(size()) + " entries");
        }
    }
    closeGap();
    // start(count) is where the last entry kept ends, or 0 when count is 0.
    bytes_.resize(start(count));
    ends_.resize(count);
    gapAt_ = bytes_.size();
}

void IndexEntries::clear() {
    bytes_.clear();
    ends_.clear();
    gapAt_ = 0;
    gap_ = 0;
}

}  // namespace jet::wr
