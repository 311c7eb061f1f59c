#include "structural_mutations.h"

#include <algorithm>
#include <map>

#include "jet/database.h"
#include "read/data_page.h"
#include "read/database_internals.h"
#include "read/page_file.h"
#include "read/structure_check.h"
#include "read/usage_map.h"

namespace jet_bench {

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t u16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t u32(const Bytes& b, size_t at) { return u16(b, at) | (u16(b, at + 2) << 16); }
Bytes le16(uint32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
Bytes le32(uint32_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)}; }

// The changes found, by kind; thinned to perKind each at the end.
class Collector {
public:
    explicit Collector(const Bytes& file) : file_(file) {}
    void add(const std::string& kind, size_t offset, Bytes bytes) {
        if (offset + bytes.size() > file_.size()) return;
        if (std::equal(bytes.begin(), bytes.end(), file_.begin() + static_cast<std::ptrdiff_t>(offset))) return;
        byKind_[kind].push_back({kind, offset, std::move(bytes)});
    }
    void u8(const std::string& kind, size_t offset, uint8_t value) { add(kind, offset, {value}); }
    void plus16(const std::string& kind, size_t offset) { add(kind, offset, le16(u16(file_, offset) + 1)); }
    void plus32(const std::string& kind, size_t offset) { add(kind, offset, le32(u32(file_, offset) + 1)); }
    std::vector<Mutation> take(size_t perKind) {
        std::vector<Mutation> all;
        for (auto& [kind, list] : byKind_) {
            const size_t step = std::max<size_t>(1, list.size() / perKind);
            for (size_t i = 0, taken = 0; i < list.size() && taken < perKind; i += step, ++taken) {
                all.push_back(list[i]);
            }
        }
        return all;
    }

private:
    const Bytes& file_;
    std::map<std::string, std::vector<Mutation>> byKind_;
};

struct Context {
    const Bytes& file;
    jet::PageFile& pages;
    const jet::FormatLayout& layout;
    Collector& out;
    size_t pageSize() const { return layout.pageSize; }
    size_t pageCount() const { return file.size() / layout.pageSize; }
};

size_t rowStart(Context& c, uint32_t pointer) {
    jet::DataPage holder(c.pages.page(jet::pointerPage(pointer)), c.layout);
    return size_t{jet::pointerPage(pointer)} * c.pageSize() + holder.rowBounds(jet::pointerSlot(pointer)).start;
}

void pageHeaders(Context& c) {
    for (size_t p = 1; p < c.pageCount(); ++p) {
        const size_t at = p * c.pageSize();
        const uint8_t type = c.file[at];
        if (type == 0) continue;  // a page let go of
        c.out.u8("page type", at, type == jet::page_type::kData ? jet::page_type::kIndexLeaf : jet::page_type::kData);
        c.out.u8("page mark", at + 1, static_cast<uint8_t>(c.file[at + 1] ^ 0x01));
        if (type != jet::page_type::kData) continue;
        const bool longValue = std::equal(jet::long_value::kPageTag.begin(), jet::long_value::kPageTag.end(),
                                          c.file.begin() + static_cast<std::ptrdiff_t>(at + c.layout.dataOwnerOffset));
        if (!longValue && p != 1) c.out.plus32("data page owner", at + c.layout.dataOwnerOffset);
        c.out.plus16("data page free space", at + c.layout.dataFreeSpaceOffset);
        c.out.plus16("data page row count", at + c.layout.dataRowCountOffset);
        const uint32_t slots = u16(c.file, at + c.layout.dataRowCountOffset);
        for (uint32_t s = 0; s < slots && s < 4; ++s) {
            c.out.plus16("row slot offset", at + c.layout.dataFirstSlotOffset + 2 * s);
        }
    }
}

void usageMap(Context& c, uint32_t pointer) {
    size_t row = 0;
    try {
        row = rowStart(c, pointer);
    } catch (const jet::JetError&) {
        return;
    }
    const uint8_t kind = c.file[row];
    c.out.u8("usage map kind", row, kind == 0 ? 1 : 0);
    if (kind != jet::usage_map::kInline) return;
    c.out.plus32("usage map first page", row + 1);
    const uint32_t first = u32(c.file, row + 1);
    const size_t end = std::min<size_t>(row + 5 + 64, c.file.size());
    bool set = false;
    bool clear = false;
    for (size_t i = row + 5; i < end && !(set && clear); ++i) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            const uint64_t page = first + (i - row - 5) * 8 + bit;
            const bool on = (c.file[i] >> bit) & 1;
            if (on && !set) {
                c.out.u8("usage map bit cleared", i, static_cast<uint8_t>(c.file[i] & ~(1u << bit)));
                set = true;
            } else if (!on && !clear && page > 2 && page < c.pageCount()) {
                c.out.u8("usage map bit set", i, static_cast<uint8_t>(c.file[i] | (1u << bit)));
                clear = true;
            }
        }
    }
}

void definition(Context& c, const jet::TableDefinition& def) {
    const size_t at = size_t{def.firstPage} * c.pageSize();
    const jet::FormatLayout& l = c.layout;
    c.out.add("definition next page", at + l.tdefNextPageOffset,
              le32(u32(c.file, at + l.tdefNextPageOffset) == 0 ? def.firstPage : u32(c.file, at + l.tdefNextPageOffset) + 1));
    c.out.plus32("definition length", at + l.tdefLengthOffset);
    c.out.plus32("definition row count", at + l.tdefRowCountOffset);
    c.out.plus16("definition column count", at + l.tdefColumnCountOffset);
    c.out.plus16("definition variable column count", at + l.tdefVarColumnsOffset);
    c.out.plus32("definition index count", at + l.tdefIndexCountOffset);
    c.out.plus32("definition real index count", at + l.tdefRealIndexCountOffset);
    c.out.u8("definition usage map pointer", at + l.tdefUsageMapOffset, static_cast<uint8_t>(c.file[at + l.tdefUsageMapOffset] + 1));
    c.out.u8("definition free space map pointer", at + l.tdefFreeMapOffset, static_cast<uint8_t>(c.file[at + l.tdefFreeMapOffset] + 1));
    usageMap(c, def.usageMap);
    usageMap(c, def.freeMap);
    for (const jet::RealIndex& index : def.realIndexes) usageMap(c, index.usageMap);
    for (const jet::LongValueMapPointers& maps : jet::readLongValueMapPointers(c.pages, c.layout, def)) {
        if (maps.used != 0) usageMap(c, maps.used);
    }
}

// Where each entry of an index page ends (file offsets).
std::vector<size_t> entryEnds(Context& c, size_t at) {
    std::vector<size_t> ends;
    for (size_t bit = 0; bit < (c.layout.indexFirstEntryOffset - c.layout.indexBitmapOffset) * 8; ++bit) {
        if ((c.file[at + c.layout.indexBitmapOffset + bit / 8] >> (bit % 8)) & 1) {
            ends.push_back(at + c.layout.indexFirstEntryOffset + bit);
        }
    }
    return ends;
}

void indexPages(Context& c) {
    for (size_t p = 1; p < c.pageCount(); ++p) {
        const size_t at = p * c.pageSize();
        const uint8_t type = c.file[at];
        if (type != jet::page_type::kIndexNode && type != jet::page_type::kIndexLeaf) continue;
        const jet::FormatLayout& l = c.layout;
        for (auto [kind, offset] : {std::pair{"index previous page", l.indexPrevPageOffset},
                                    std::pair{"index next page", l.indexNextPageOffset},
                                    std::pair{"index tail page", l.indexTailPageOffset}}) {
            const uint32_t value = u32(c.file, at + offset);
            c.out.add(kind, at + offset, le32(value == 0 ? static_cast<uint32_t>(p) : value + 1));
        }
        c.out.u8("index level", at + l.indexLevelOffset, static_cast<uint8_t>(c.file[at + l.indexLevelOffset] + 1));
        c.out.u8("index prefix length", at + l.indexPrefixLengthOffset,
                 static_cast<uint8_t>(c.file[at + l.indexPrefixLengthOffset] + 1));
        const std::vector<size_t> ends = entryEnds(c, at);
        const bool node = type == jet::page_type::kIndexNode;
        for (size_t i = 0; i < ends.size() && i < 3; ++i) {
            const size_t end = ends[ends.size() - 1 - i];  // the last entries: the writers' way in
            const size_t pointers = node ? 8 : 4;
            if (node) c.out.u8("node entry child page", end - 1, static_cast<uint8_t>(c.file[end - 1] + 1));
            c.out.u8("index entry row pointer", end - pointers + 3,
                     static_cast<uint8_t>(c.file[end - pointers + 3] + 1));
            c.out.u8("index entry key", end - pointers - 1, static_cast<uint8_t>(c.file[end - pointers - 1] + 1));
        }
    }
}

void freePageMap(Context& c) {
    size_t row = 0;
    try {
        row = rowStart(c, 1u << 8);
    } catch (const jet::JetError&) {
        return;
    }
    if (c.file[row] != jet::usage_map::kInline) return;
    const uint32_t first = u32(c.file, row + 1);
    const size_t end = std::min<size_t>(c.pageSize() * 2, row + 5 + 128);
    for (size_t i = row + 5; i < end; ++i) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            const uint64_t page = first + (i - row - 5) * 8 + bit;
            const bool free = (c.file[i] >> bit) & 1;
            if (page < 2) continue;
            const std::string kind = page >= c.pageCount() ? "page 1 bit past the end"
                                     : free              ? "page 1 bit of a free page"
                                                         : "page 1 bit of a page in use";
            c.out.u8(kind, i, static_cast<uint8_t>(c.file[i] ^ (1u << bit)));
        }
    }
}

// Memo and OLE references in rows (their row pointers), and the next-row
// pointers of long values stored as chains.
void longValuePointers(Context& c, const jet::TableDefinition& def) {
    std::vector<const jet::Column*> longs;
    for (const jet::Column& column : def.columns) {
        if (column.type == jet::ColumnType::Memo || column.type == jet::ColumnType::Ole) longs.push_back(&column);
    }
    if (longs.empty()) return;
    const size_t countSize = c.layout.rowCountSize;
    for (uint32_t number : jet::readUsageMap(c.pages, c.layout, def.usageMap)) {
        try {
            jet::DataPage page(c.pages.page(number), c.layout);
            if (page.owner() != def.firstPage) continue;
            for (uint16_t slot = 0; slot < page.slotCount(); ++slot) {
                if (jet::DataPage::isPassedOver(page.slotWord(slot))) continue;
                const jet::DataPage::RowBounds bounds = page.rowBounds(slot);
                const size_t start = size_t{number} * c.pageSize() + bounds.start;
                const size_t last = size_t{number} * c.pageSize() + bounds.end - 1;
                const size_t columns = countSize == 1 ? c.file[start] : u16(c.file, start);
                const size_t mask = (columns + 7) / 8;
                if (last < mask + countSize * 2) continue;
                const size_t offsets = last - mask + 1 - countSize;  // the variable count
                const size_t varCount = countSize == 1 ? c.file[offsets] : u16(c.file, offsets);
                for (const jet::Column* column : longs) {
                    if (column->varIndex >= varCount || countSize != 2) continue;
                    const size_t entry = offsets - 2 * (size_t{column->varIndex} + 1);
                    const size_t from = start + u16(c.file, entry);
                    const size_t to = start + u16(c.file, entry - 2);
                    if (to < from + jet::long_value::kReferenceSize || to > last) continue;
                    const uint32_t flags = u32(c.file, from);
                    if ((flags & jet::long_value::kInlineFlag) != 0) continue;
                    c.out.u8("long value pointer in a row", from + 4, static_cast<uint8_t>(c.file[from + 4] + 1));
                    const uint32_t pointer = u32(c.file, from + 4);
                    if ((flags & 0x40000000) != 0) continue;  // one row, no chain
                    // A chain's first row starts with the next row's pointer.
                    const size_t link = rowStart(c, pointer);
                    c.out.u8("long value chain pointer", link, static_cast<uint8_t>(c.file[link] + 1));
                }
            }
        } catch (const jet::JetError&) {
        }
    }
}

}  // namespace

std::vector<Mutation> structuralMutations(const Bytes& file, size_t perKind) {
    auto database = jet::Database::openMemory(file, "mutated.mdb");
    if (!database) return {};
    auto catalog = (*database)->catalog();
    if (!catalog) return {};
    Collector out(file);
    Context c{file, jet::DatabaseInternals::pages(**database), (*database)->layout(), out};
    try {
        pageHeaders(c);
        indexPages(c);
        freePageMap(c);
        for (const jet::CatalogEntry& entry : *catalog) {
            if (entry.type != jet::object_type::kTable) continue;
            auto def = (*database)->tableDefinition(entry.name);
            if (!def) continue;
            definition(c, *def);
            longValuePointers(c, *def);
        }
    } catch (const jet::JetError&) {
        return {};
    }
    return out.take(perKind);
}

}  // namespace jet_bench
