/*
 * Parses one index page into entries with whole keys. The constructor checks the page type and
 * reads the previous, next and tail links at the layout's offsets. readEntries then cuts the entry
 * area at the bitmap's set bits and puts the shared prefix back in front of each later entry.
 * splitEntry takes the trailing row pointer, and on node pages the child page, off each entry's
 * end to leave the key.
 */
#include "read/index_page.h"

#include <string>

namespace jet {

// Any number of bytes, most significant first: 00 01 02 gives 258.
uint32_t bigEndian(std::span<const uint8_t> bytes) {
    uint32_t value = 0;
    for (uint8_t byte : bytes) {
        value = (value << 8) | byte;
    }
    return value;
}

IndexPage::IndexPage(const Page& page, const FormatLayout& layout) : number_(page.number()) {
    const ByteView& view = page.view();
    const uint8_t type = view.u8(0);
    if (type != page_type::kIndexNode && type != page_type::kIndexLeaf) {
        throw FormatError("page " + std::to_string(number_) + " is not an index page (type " +
                          std::to_string(type) + ")");
    }
    leaf_ = type == page_type::kIndexLeaf;
    prevPage_ = view.u32(layout.indexPrevPageOffset);
    nextPage_ = view.u32(layout.indexNextPageOffset);
    tailPage_ = view.u32(layout.indexTailPageOffset);
    readEntries(view, layout);
}

void IndexPage::readEntries(const ByteView& view, const FormatLayout& layout) {
    const size_t first = layout.indexFirstEntryOffset;
    // The layout decides whether the prefix length is stored in one byte or two.
    const size_t prefixLength = layout.indexPrefixLengthSize == 1
                                    ? view.u8(layout.indexPrefixLengthOffset)
                                    : view.u16(layout.indexPrefixLengthOffset);
    auto bitmap = view.bytes(layout.indexBitmapOffset, first - layout.indexBitmapOffset);
    // Bit b adds a boundary at first + b. With bits 10 and 25 set, the entries are [first,
    // first+10) and [first+10, first+25); with no bit set, the page has no entries.
    std::vector<size_t> bounds{first};
    for (size_t bit = 0; bit < bitmap.size() * 8; ++bit) {
        if ((bitmap[bit / 8] >> (bit % 8)) & 1) {
            bounds.push_back(first + bit);
        }
    }
    std::vector<uint8_t> prefix;
    std::vector<uint8_t> bytes;
    // bounds always holds at least first, so size() - 1 cannot wrap.
    entries_.reserve(bounds.size() - 1);
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        auto stored = view.bytes(bounds[i], bounds[i + 1] - bounds[i]);
        if (i == 0) {
            if (prefixLength > stored.size()) {
                throw FormatError("index page " + std::to_string(number_) + ": shared prefix of " +
                                  std::to_string(prefixLength) + " bytes is longer than its first entry (" +
                                  std::to_string(stored.size()) + " bytes)");
            }
            prefix.assign(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(prefixLength));
        }
        // With an empty prefix every stored entry is already whole.
        if (i == 0 || prefix.empty()) {
            entries_.push_back(splitEntry(stored, i));
            continue;
        }
        // bytes is one buffer reused for every rebuilt entry.
        bytes = prefix;
        bytes.insert(bytes.end(), stored.begin(), stored.end());
        entries_.push_back(splitEntry(bytes, i));
    }
}

IndexEntry IndexPage::splitEntry(std::span<const uint8_t> bytes, size_t entry) const {
    const size_t tail = index_entry::kRowPointerSize + (leaf_ ? 0 : index_entry::kChildPageSize);
    // An entry must hold at least one key byte beyond its pointers.
    if (bytes.size() <= tail) {
        throw FormatError("index page " + std::to_string(number_) + ": entry " +
                          std::to_string(entry) + " holds " + std::to_string(bytes.size()) +
                          " bytes, too few for a key and its " + std::to_string(tail) +
                          "-byte pointers");
    }
    const size_t keyLength = bytes.size() - tail;
    std::span<const uint8_t> all = bytes;
    IndexEntry result;
    result.key.assign(reinterpret_cast<const char*>(bytes.data()), keyLength);
    // The row pointer is 3 bytes of page number and then 1 slot byte right after the key. A node
    // entry holds 4 more bytes for its child page.
    result.rowPage = bigEndian(all.subspan(keyLength, 3));
    result.rowSlot = bytes[keyLength + 3];
    if (!leaf_) {
        result.childPage = bigEndian(all.subspan(keyLength + 4, 4));
    }
    return result;
}

}  // namespace jet
