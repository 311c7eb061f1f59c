// An index page: a node (0x03) or a leaf (0x04) of an index tree. Its
// entries lie back to back from a fixed offset to the page's end; a bitmap
// (one bit per byte of that area) marks where each entry after the first
// starts and where the last one ends. Every entry after the first leaves
// out the page's shared prefix: the first pref_len bytes of the first
// entry.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "jet/format.h"
#include "read/page_file.h"

namespace jet {

struct IndexEntry {
    std::string key;  // the whole key, prefix restored (bytes; short keys need no allocation)
    uint32_t rowPage = 0;
    uint8_t rowSlot = 0;
    uint32_t childPage = 0;  // node pages: the page below this entry
};

class IndexPage {
public:
    // Raises FormatError unless the page is an index page whose bitmap,
    // prefix and entries fit.
    IndexPage(const Page& page, const FormatLayout& layout);

    uint32_t number() const { return number_; }
    bool isLeaf() const { return leaf_; }
    uint32_t prevPage() const { return prevPage_; }
    uint32_t nextPage() const { return nextPage_; }
    uint32_t tailPage() const { return tailPage_; }
    const std::vector<IndexEntry>& entries() const { return entries_; }

private:
    void readEntries(const ByteView& view, const FormatLayout& layout);
    IndexEntry splitEntry(std::span<const uint8_t> bytes, size_t entry) const;

    uint32_t number_ = 0;
    bool leaf_ = false;
    uint32_t prevPage_ = 0;
    uint32_t nextPage_ = 0;
    uint32_t tailPage_ = 0;
    std::vector<IndexEntry> entries_;
};

// A 3- or 4-byte page number stored most significant byte first, as index
// entries hold them.
uint32_t bigEndian(std::span<const uint8_t> bytes);

}  // namespace jet
