#include "write/index_entries.h"

#include <algorithm>
#include <cstring>

namespace jet::wr {

namespace {

// Room taken by the first entry that goes in: a page's bytes and a
// page's worth of short entries.
constexpr size_t kFirstBytes = 4096;
constexpr size_t kFirstEntries = 256;

}  // namespace

void IndexEntries::shiftEnds(size_t from, int64_t by) {
    for (size_t i = from; i < ends_.size(); ++i) ends_[i] = static_cast<uint32_t>(ends_[i] + by);
}

void IndexEntries::insert(size_t at, std::string_view entry) {
    // A page's worth at once: a page fills entry by entry.
    if (bytes_.size() + entry.size() > bytes_.capacity()) {
        bytes_.reserve(std::max(2 * bytes_.capacity(), kFirstBytes));
    }
    if (ends_.size() == ends_.capacity()) ends_.reserve(std::max(2 * ends_.capacity(), kFirstEntries));
    const size_t begin = start(at);
    bytes_.insert(begin, entry);
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint32_t>(begin));
    shiftEnds(at, static_cast<int64_t>(entry.size()));
}

void IndexEntries::erase(size_t at) {
    const size_t begin = start(at);
    const size_t length = ends_[at] - begin;
    bytes_.erase(begin, length);
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(at));
    shiftEnds(at, -static_cast<int64_t>(length));
}

void IndexEntries::replace(size_t at, std::string_view entry) {
    const size_t begin = start(at);
    const size_t length = ends_[at] - begin;
    if (entry.size() == length) {
        // Mostly a node's entry for a child whose last entry changed: the
        // same size, written over in place.
        std::memcpy(bytes_.data() + begin, entry.data(), length);
        return;
    }
    bytes_.replace(begin, length, entry);
    shiftEnds(at, static_cast<int64_t>(entry.size()) - static_cast<int64_t>(length));
}

IndexEntries IndexEntries::slice(size_t first, size_t end) const {
    IndexEntries part;
    const size_t base = start(first);
    part.bytes_.assign(bytes_, base, start(end) - base);
    part.ends_.reserve(end - first);
    for (size_t i = first; i < end; ++i) part.ends_.push_back(static_cast<uint32_t>(ends_[i] - base));
    return part;
}

void IndexEntries::truncate(size_t count) {
    bytes_.resize(start(count));
    ends_.resize(count);
}

void IndexEntries::clear() {
    bytes_.clear();
    ends_.clear();
}

}  // namespace jet::wr
