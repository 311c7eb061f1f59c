#include "write/index_node.h"

#include <algorithm>

#include "read/index_page.h"

namespace jet::wr {

namespace {

constexpr uint8_t kPageMark = 0x01;  // second byte of every page

void appendBigEndian(std::string& out, uint32_t value, size_t size) {
    for (size_t i = size; i-- > 0;) out.push_back(static_cast<char>(static_cast<uint8_t>(value >> (8 * i))));
}

size_t commonPrefix(std::string_view a, std::string_view b) {
    const size_t most = std::min(a.size(), b.size());
    size_t n = 0;
    while (n < most && a[n] == b[n]) ++n;
    return n;
}

size_t maxPrefix(const FormatLayout& layout) { return layout.indexPrefixLengthSize == 1 ? 0xFF : 0xFFFF; }

}  // namespace

size_t sharedPrefix(std::span<const std::string> entries, const FormatLayout& layout) {
    if (entries.size() < 2) return 0;
    return std::min(commonPrefix(entries.front(), entries.back()), maxPrefix(layout));
}

void insertEntry(IndexNode& node, size_t at, std::string entry) {
    node.bytes += entry.size();
    node.entries.insert(node.entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

void eraseEntry(IndexNode& node, size_t at) {
    node.bytes -= node.entries[at].size();
    node.entries.erase(node.entries.begin() + static_cast<std::ptrdiff_t>(at));
}

void replaceEntry(IndexNode& node, size_t at, std::string entry) {
    node.bytes = node.bytes - node.entries[at].size() + entry.size();
    node.entries[at] = std::move(entry);
}

void recount(IndexNode& node) {
    node.bytes = 0;
    for (const auto& entry : node.entries) node.bytes += entry.size();
}

std::string_view orderedPart(const IndexNode& node, const std::string& entry) {
    const std::string_view all(entry);
    return node.leaf ? all : all.substr(0, all.size() - index_entry::kChildPageSize);
}

uint32_t childOf(const std::string& entry) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(entry.data());
    return bigEndian({bytes + entry.size() - index_entry::kChildPageSize, index_entry::kChildPageSize});
}

std::string entryAbove(const IndexNode& child) {
    std::string entry(orderedPart(child, child.entries.back()));
    appendBigEndian(entry, child.number, index_entry::kChildPageSize);
    return entry;
}

size_t indexEntryCapacity(const FormatLayout& layout) { return layout.pageSize - layout.indexFirstEntryOffset; }

size_t storedSize(std::span<const std::string> entries, const FormatLayout& layout) {
    size_t size = 0;
    for (const auto& entry : entries) size += entry.size();
    return entries.empty() ? 0 : size - (entries.size() - 1) * sharedPrefix(entries, layout);
}

size_t storedSize(const IndexNode& node, const FormatLayout& layout) {
    return node.entries.empty() ? 0 : node.bytes - (node.entries.size() - 1) * sharedPrefix(node.entries, layout);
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
    node.entries.reserve(decoded.entries().size());
    for (const auto& entry : decoded.entries()) {
        std::string bytes = entry.key;
        appendBigEndian(bytes, entry.rowPage, 3);
        bytes.push_back(static_cast<char>(entry.rowSlot));
        if (!node.leaf) appendBigEndian(bytes, entry.childPage, index_entry::kChildPageSize);
        node.entries.push_back(std::move(bytes));
    }
    recount(node);
    return node;
}

void writeIndexNode(PageAccess& pages, const IndexNode& node, uint32_t tablePage) {
    const FormatLayout& layout = pages.layout();
    MutablePage page = pages.modify(node.number);
    MutableByteView& bytes = page.bytes();
    bytes.fill(0, layout.pageSize, 0);
    bytes.setU8(0, node.leaf ? page_type::kIndexLeaf : page_type::kIndexNode);
    bytes.setU8(1, kPageMark);
    bytes.setU32(layout.dataOwnerOffset, tablePage);
    bytes.setU32(layout.indexPrevPageOffset, node.prev);
    bytes.setU32(layout.indexNextPageOffset, node.next);
    bytes.setU32(layout.indexTailPageOffset, node.tail);
    const size_t prefix = sharedPrefix(node.entries, layout);
    if (layout.indexPrefixLengthSize == 1) {
        bytes.setU8(layout.indexPrefixLengthOffset, static_cast<uint8_t>(prefix));
    } else {
        bytes.setU16(layout.indexPrefixLengthOffset, static_cast<uint16_t>(prefix));
    }
    bytes.setU8(layout.indexLevelOffset, node.level);
    size_t at = layout.indexFirstEntryOffset;
    for (size_t i = 0; i < node.entries.size(); ++i) {
        const std::string& entry = node.entries[i];
        const size_t skip = i == 0 ? 0 : prefix;
        bytes.write(at, {reinterpret_cast<const uint8_t*>(entry.data()) + skip, entry.size() - skip});
        at += entry.size() - skip;
        const size_t bit = at - layout.indexFirstEntryOffset;  // the next start, or the end
        const size_t mapByte = layout.indexBitmapOffset + bit / 8;
        bytes.setU8(mapByte, static_cast<uint8_t>(page.view().u8(mapByte) | (1u << (bit % 8))));
    }
    bytes.setU16(layout.dataFreeSpaceOffset, static_cast<uint16_t>(layout.pageSize - at));
}

}  // namespace jet::wr
