/*
 * Turns one index page into an IndexNode of whole entries and back. readIndexNode rebuilds each
 * entry from the decoded page and refuses entries that are out of order or too long.
 * writeIndexNode clears the page and encodes the entries again: a node's last entry becomes the
 * tail page, and the shared prefix, entry bitmap and free space are worked out from the entries
 * alone. storedSize and indexEntryCapacity let callers tell whether a node fits its page.
 */
#include "write/index_node.h"

#include <algorithm>
#include <string>

#include "jet/error.h"
#include "read/index_page.h"

namespace jet::wr {

namespace {


// Writes the low size bytes of value, most significant first: value 0x012345 with size 3 gives 01
// 23 45.
void appendBigEndian(std::string& out, uint32_t value, size_t size) {
    for (size_t i = size; i-- > 0;) out.push_back(static_cast<char>(static_cast<uint8_t>(value >> (8 * i))));
}

// This is the prefix of the range's first and last entries, which every entry between them shares
// when the range is in order. It is capped at 255 or 65535 by the prefix length field, and a range
// of fewer than two entries shares none.
size_t sharedPrefix(const IndexEntries& entries, size_t first, size_t end, const FormatLayout& layout) {
    if (end - first < 2) return 0;
    const size_t most = layout.indexPrefixLengthSize == 1 ? 0xFF : 0xFFFF;
    return std::min(commonPrefix(entries[first], entries[end - 1]), most);
}

// The entries a page stores: on a node, all but the last, whose child is
// the tail page.
size_t storedEnd(const IndexNode& node) {
    return node.leaf || node.entries.size() == 0 ? node.entries.size() : node.entries.size() - 1;
}

// Access stores the shared prefix only on a page whose entries do not fit
// without it; the others keep a prefix of 0.
size_t prefixToStore(const IndexNode& node, size_t end, const FormatLayout& layout) {
    if (node.entries.bytes(0, end) <= indexEntryCapacity(layout)) return 0;
    return sharedPrefix(node.entries, 0, end, layout);
}

}  // namespace

std::string_view orderedPart(const IndexNode& node, std::string_view entry) {
    return node.leaf ? entry : entry.substr(0, entry.size() - index_entry::kChildPageSize);
}

// The last entry is tried first: keys that rise row after row (a counter,
// a date) go after every entry of the page they reach.
size_t lowerBound(const IndexNode& node, std::string_view probe) {
    const size_t count = node.entries.size();
    if (count == 0 || bytesBefore(orderedPart(node, node.entries[count - 1]), probe)) return count;
    size_t low = 0;
    size_t high = count - 1;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (bytesBefore(orderedPart(node, node.entries[middle]), probe)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

size_t lowerBoundAfter(const IndexNode& node, std::string_view probe, size_t after) {
    const size_t count = node.entries.size();
    auto before = [&](size_t at) { return bytesBefore(orderedPart(node, node.entries[at]), probe); };
    // Every entry before low is before the probe; the one at high is not
    // (or high is the end).
    size_t low = after + 1;
    size_t high = low;
    // The search gallops from after + 1 with gaps that double: with after 5, it tries entries 6,
    // 8, 11 and 16 until one is not before the probe or the end is passed. The binary search below
    // then runs only between the last two tried.
    for (size_t step = 1; high < count && before(high); step *= 2) {
        low = high + 1;
        high = low + step;
    }
    high = std::min(high, count);
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (before(middle)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

uint32_t childOf(std::string_view entry) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(entry.data());
    // The child page is the entry's last kChildPageSize bytes, big-endian.
    return bigEndian({bytes + entry.size() - index_entry::kChildPageSize, index_entry::kChildPageSize});
}

std::string entryAbove(const IndexNode& child) {
    std::string entry;
    entryAboveInto(child, entry);
    return entry;
}

void entryAboveInto(const IndexNode& child, std::string& entry) {
    // The node entry orders exactly as the child's largest entry, whatever child page that entry
    // carried itself.
    entry.assign(orderedPart(child, child.entries.back()));
    appendBigEndian(entry, child.number, index_entry::kChildPageSize);
}

size_t indexEntryCapacity(const FormatLayout& layout) { return layout.pageSize - layout.indexFirstEntryOffset; }

size_t storedSize(const IndexNode& node, size_t first, size_t end, const FormatLayout& layout) {
    if (end == first) return 0;
    // Each entry after the first drops the shared prefix: three entries of 30 bytes in all,
    // sharing 4, take 30 - 2 × 4 = 22.
    return node.entries.bytes(first, end) - (end - first - 1) * sharedPrefix(node.entries, first, end, layout);
}

size_t storedSize(const IndexNode& node, const FormatLayout& layout) {
    return storedSize(node, 0, node.entries.size(), layout);
}

IndexNode readIndexNode(PageAccess& pages, uint32_t number) {
    const FormatLayout& layout = pages.layout();
    const Page page = pages.read(number);
    const IndexPage decoded(page, layout);
    IndexNode node;
    node.number = number;
    node.leaf = decoded.isLeaf();
    node.level = page.view().u8(layout.indexLevelOffset);
    node.prev = decoded.prevPage();
    node.next = decoded.nextPage();
    node.tail = decoded.tailPage();
    // What the writer relies on: entries in order, each short enough to go
    // above its page in a node's entry.
    const size_t longest = indexEntryCapacity(layout) - index_entry::kChildPageSize;
    std::string bytes;
    for (const auto& entry : decoded.entries()) {
        bytes.assign(entry.key);
        // Rebuilds the whole entry as the writer holds it: key, row page in 3 bytes, slot, then
        // the child page on a node.
        appendBigEndian(bytes, entry.rowPage, 3);
        bytes.push_back(static_cast<char>(entry.rowSlot));
        if (!node.leaf) appendBigEndian(bytes, entry.childPage, index_entry::kChildPageSize);
        if (bytes.size() > longest) {
            throw FormatError("index page " + std::to_string(number) + ": entry " +
                              std::to_string(node.entries.size()) + " is " + std::to_string(bytes.size()) +
                              " bytes long, more than a page takes");
        }
        // Only ordered parts compare, so equal entries, or node entries differing only in child
        // page, are accepted.
        if (!node.entries.empty() && bytesBefore(orderedPart(node, bytes), orderedPart(node, node.entries.back()))) {
            throw FormatError("index page " + std::to_string(number) + ": entry " +
                              std::to_string(node.entries.size()) + " comes before the entry ahead of it");
        }
        node.entries.push_back(bytes);
    }
    return node;
}

void writeIndexNode(PageAccess& pages, const IndexNode& node, uint32_t tablePage) {
    const FormatLayout& layout = pages.layout();
    MutablePage page = pages.replace(node.number);
    MutableByteView& bytes = page.bytes();
    // Zeroing first matters because the bitmap bytes are OR-ed below; otherwise bits of the page's
    // old content would survive.
    bytes.fill(0, layout.pageSize, 0);
    bytes.setU8(0, node.leaf ? page_type::kIndexLeaf : page_type::kIndexNode);
    bytes.setU8(1, kPageMark);
    bytes.setU32(layout.dataOwnerOffset, tablePage);
    bytes.setU32(layout.indexPrevPageOffset, node.prev);
    bytes.setU32(layout.indexNextPageOffset, node.next);
    const size_t end = storedEnd(node);
    // On a node the last entry is not stored, and its child goes to the tail field. A leaf, or a
    // node without entries, gets 0.
    bytes.setU32(layout.indexTailPageOffset, end < node.entries.size() ? childOf(node.entries[end]) : 0);
    // The prefix is worked out over the stored entries only, so the tail's entry has no say in it.
    const size_t prefix = prefixToStore(node, end, layout);
    if (layout.indexPrefixLengthSize == 1) {
        bytes.setU8(layout.indexPrefixLengthOffset, static_cast<uint8_t>(prefix));
    } else {
        bytes.setU16(layout.indexPrefixLengthOffset, static_cast<uint16_t>(prefix));
    }
    bytes.setU8(layout.indexLevelOffset, node.level);
    size_t at = layout.indexFirstEntryOffset;
    for (size_t i = 0; i < end; ++i) {
        const std::string_view entry = node.entries[i];
        // The first entry is written whole, which puts the shared prefix on the page; each later
        // entry leaves it out.
        const size_t skip = i == 0 ? 0 : prefix;
        bytes.write(at, {reinterpret_cast<const uint8_t*>(entry.data()) + skip, entry.size() - skip});
        at += entry.size() - skip;
        // One bit marks each entry's end, counted from the first entry's offset. Stored lengths 12
        // and 9 set bits 12 and 21, which are bit 4 of bitmap byte 1 and bit 5 of byte 2.
        const size_t bit = at - layout.indexFirstEntryOffset;  // the next start, or the end
        const size_t mapByte = layout.indexBitmapOffset + bit / 8;
        bytes.setU8(mapByte, static_cast<uint8_t>(page.view().u8(mapByte) | (1u << (bit % 8))));
    }
    // Free space is whatever follows the last stored entry; with none stored, it is the whole
    // entry area.
    bytes.setU16(layout.dataFreeSpaceOffset, static_cast<uint16_t>(layout.pageSize - at));
}

}  // namespace jet::wr
