/*
 * Reads a table's definition from its chain of definition pages into a TableDefinition, and
 * answers lookups of its columns by number and by name. collectDefinition joins the chain into one
 * byte buffer. readTableDefinition then reads the header fields and moves one cursor through the
 * column entries, the column names, the real index entries, the logical index entries and the
 * index names, in that order. The columns are then sorted by number. checkColumns and checkIndexes
 * reject duplicate column numbers and indexes that name what the table lacks. equalsIgnoringCase
 * gives findColumn its case-blind match.
 */
#include "jet/table_definition.h"

#include <algorithm>
#include <set>

#include "read/byte_view.h"
#include "read/case_folding.h"
#include "read/code_page.h"
#include "read/page_file.h"
#include "read/row_decoder.h"
#include "read/text_codec.h"

namespace jet {

namespace {

// Only the first page keeps these 8 bytes in the joined definition, so the layout's header offsets
// count from the start of the first page.
constexpr uint32_t kPageHeaderSize = 8;  // type, unknown, id/free space, next page

// The definition's bytes: the first page whole, then every following page
// of the chain without its 8-byte header.
std::vector<uint8_t> collectDefinition(PageFile& file, const FormatLayout& layout,
                                       uint32_t firstPage, std::vector<uint32_t>& pages) {
    std::vector<uint8_t> bytes;
    // seen holds every page visited, so a next pointer back to any earlier page, the first
    // included, raises instead of looping forever.
    std::set<uint32_t> seen;
    uint32_t number = firstPage;
    while (true) {
        Page page = file.page(number);
        if (page.type() != page_type::kTableDefinition) {
            throw FormatError("page " + std::to_string(number) +
                              " is not a table definition page (type " +
                              std::to_string(page.type()) + ")");
        }
        // pages receives the chain in order, first page included.
        pages.push_back(number);
        seen.insert(number);
        auto content = page.bytes();
        // For a two-page chain the joined bytes are one whole page plus the second page less 8
        // bytes, so content continues directly where the first page ends.
        bytes.insert(bytes.end(), content.begin() + (number == firstPage ? 0 : kPageHeaderSize),
                     content.end());
        // The next pointer is read from the page itself, not the joined bytes, so
        // tdefNextPageOffset is a page offset; 0 ends the chain.
        uint32_t next = page.view().u32(layout.tdefNextPageOffset);
        if (next == 0) {
            return bytes;
        }
        if (seen.count(next) != 0) {
            throw FormatError("table definition chain loops back from page " +
                              std::to_string(number) + " to page " + std::to_string(next));
        }
        number = next;
    }
}

Column readColumn(const ByteView& def, const FormatLayout& layout, size_t at) {
    // The whole entry is required before any field is read, so the fixed offsets below stay inside
    // it.
    def.require(at, layout.columnEntrySize);
    Column column;
    column.type = static_cast<ColumnType>(def.u8(at + layout.colTypeOffset));
    column.number = def.u16(at + layout.colNumberOffset);
    column.varIndex = def.u16(at + layout.colVarIndexOffset);
    column.flags = def.u8(at + layout.colFlagsOffset);
    column.fixedOffset = def.u16(at + layout.colFixedOffsetOffset);
    column.length = def.u16(at + layout.colLengthOffset);
    // An offset of 0 means the layout has no such byte, and compressedUnicode then keeps Column's
    // default.
    if (layout.colMiscFlagsOffset != 0) {
        column.compressedUnicode =
            (def.u8(at + layout.colMiscFlagsOffset) & kCompressedUnicodeFlag) != 0;
    }
    // Precision and scale are two adjacent bytes starting at colPrecisionOffset; other types leave
    // both at their defaults.
    if (column.type == ColumnType::Numeric) {
        column.precision = def.u8(at + layout.colPrecisionOffset);
        column.scale = def.u8(at + layout.colPrecisionOffset + 1);
    }
    if (column.type == ColumnType::Text || column.type == ColumnType::Memo) {
        column.sortOrder = def.u16(at + layout.colSortOrderOffset);
        // As above, a zero offset means the layout stores no code page, and the column keeps its
        // default.
        if (layout.colCodePageOffset != 0) {
            column.codePage = def.u16(at + layout.colCodePageOffset);
        }
    }
    return column;
}

// Jet 3 names are in the file's code page, Jet 4 names UTF-16.
std::string readName(const ByteView& def, const RowFormat& format, size_t& at) {
    // The length prefix counts bytes, not characters; at moves past prefix and name, so successive
    // calls read successive names.
    if (format.layout.columnNameLengthSize == 1) {
        size_t length = def.u8(at);
        auto bytes = def.bytes(at + 1, length);
        at += 1 + length;
        std::string name;
        format.codePage.toUtf8(bytes, name);
        return name;
    }
    size_t length = def.u16(at);
    auto bytes = def.bytes(at + 2, length);
    at += 2 + length;
    return utf16ToUtf8(bytes);
}

RealIndex readRealIndex(const ByteView& def, const FormatLayout& layout, size_t at,
                        uint32_t number) {
    def.require(at, layout.realIndexDefinitionSize);
    RealIndex index;
    index.number = number;
    // Each slot is 3 bytes, a column number then an order byte, so slot 2 starts at
    // realIndexColumnsOffset + 6. Slots holding kNoIndexColumn are skipped, leaving the used ones
    // in slot order; an order byte other than kIndexColumnAscending stores false.
    for (uint32_t slot = 0; slot < kIndexColumnSlots; ++slot) {
        const size_t entry = at + layout.realIndexColumnsOffset + 3 * size_t{slot};
        const uint16_t column = def.u16(entry);
        if (column != kNoIndexColumn) {
            index.columns.push_back({column, def.u8(entry + 2) == kIndexColumnAscending});
        }
    }
    index.usageMap = def.u32(at + layout.realIndexUsageMapOffset);
    index.firstPage = def.u32(at + layout.realIndexFirstPageOffset);
    index.flags = def.u8(at + layout.realIndexFlagsOffset);
    return index;
}

// Any type byte other than the two known ones maps to Ordinary.
IndexKind indexKind(uint8_t type) {
    if (type == kLogicalIndexPrimaryKey) return IndexKind::PrimaryKey;
    if (type == kLogicalIndexForeignKey) return IndexKind::ForeignKey;
    return IndexKind::Ordinary;
}

LogicalIndex readLogicalIndex(const ByteView& def, const FormatLayout& layout, size_t at) {
    def.require(at, layout.logicalIndexEntrySize);
    LogicalIndex index;
    index.number = def.u32(at + layout.logicalIndexNumberOffset);
    index.realIndex = def.u32(at + layout.logicalIndexRealIndexOffset);
    index.relatedIndex = def.u32(at + layout.logicalIndexRelatedIndexOffset);
    index.relatedTable = def.u32(at + layout.logicalIndexRelatedTableOffset);
    index.cascadeUpdates = def.u8(at + layout.logicalIndexCascadeUpdatesOffset) != 0;
    index.cascadeDeletes = def.u8(at + layout.logicalIndexCascadeDeletesOffset);
    index.kind = indexKind(def.u8(at + layout.logicalIndexTypeOffset));
    return index;
}

// Real indexes name columns the table has; logical indexes name real indexes it has.
void checkIndexes(const TableDefinition& table) {
    for (const auto& real : table.realIndexes) {
        if (real.columns.empty()) {
            throw FormatError("real index " + std::to_string(real.number) + " names no column");
        }
        for (const auto& column : real.columns) {
            if (table.columnByNumber(column.columnNumber) == nullptr) {
                throw FormatError("real index " + std::to_string(real.number) +
                                  " names column number " + std::to_string(column.columnNumber) +
                                  ", which the table does not have");
            }
        }
    }
    for (const auto& logical : table.indexes) {
        // realIndex is a position in realIndexes, which readIndexes fills from 0 up in file order,
        // so it must be below their count.
        if (logical.realIndex >= table.realIndexes.size()) {
            throw FormatError("index '" + logical.name + "' uses real index " +
                              std::to_string(logical.realIndex) + " of " +
                              std::to_string(table.realIndexes.size()));
        }
    }
}

void checkColumns(const TableDefinition& table) {
    // Only neighbours are compared, which finds every duplicate only because readTableDefinition
    // sorts columns by number first. Numbers 0, 1, 1, 3 raise at i = 2.
    for (size_t i = 1; i < table.columns.size(); ++i) {
        if (table.columns[i].number == table.columns[i - 1].number) {
            throw FormatError("columns '" + table.columns[i - 1].name + "' and '" +
                              table.columns[i].name + "' share column number " +
                              std::to_string(table.columns[i].number));
        }
    }
}

// The real index definitions, the logical index entries and their names,
// from at (the end of the column names) on; at ends past the last name.
void readIndexes(const ByteView& def, const RowFormat& format, size_t& at, TableDefinition& table) {
    const FormatLayout& layout = format.layout;
    // The whole block of real index entries is required before the first is read; the logical
    // entries get the same check below.
    def.require(at, size_t{table.realIndexCount} * layout.realIndexDefinitionSize);
    table.realIndexes.reserve(table.realIndexCount);
    for (uint32_t i = 0; i < table.realIndexCount; ++i) {
        table.realIndexes.push_back(readRealIndex(def, layout, at, i));
        at += layout.realIndexDefinitionSize;
    }
    def.require(at, size_t{table.indexCount} * layout.logicalIndexEntrySize);
    table.indexes.reserve(table.indexCount);
    for (uint32_t i = 0; i < table.indexCount; ++i) {
        table.indexes.push_back(readLogicalIndex(def, layout, at));
        at += layout.logicalIndexEntrySize;
    }
    // The names follow all logical entries, one per entry in the same order, and leave at past the
    // last name.
    for (auto& index : table.indexes) {
        index.name = readName(def, format, at);
    }
}

}  // namespace

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // ASCII letters compare by their lower case. A pair of ASCII letters
    // that differ decides it: up to there both texts fold to the same
    // prefix, and folding gives an ASCII letter its lower case.
    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    // While both bytes are ASCII, a pair that still differs after lowering proves the texts
    // differ. The first byte with the high bit set in either text ends the fast path.
    for (; i < common; ++i) {
        const char x = a[i];
        const char y = b[i];
        if (((static_cast<unsigned char>(x) | static_cast<unsigned char>(y)) & 0x80) != 0) break;
        if (asciiLower(x) != asciiLower(y)) return false;
    }
    // Both prefixes matched and no tail holds a non-ASCII byte, so length alone decides: "Name"
    // and "NAME" match, "ab" and "abc" do not. "ab" against "abé" goes on to full folding.
    if (i == common && isAscii(a.substr(i)) && isAscii(b.substr(i))) return a.size() == b.size();
    // Every other letter by Unicode case folding (Ä and ä, Σ and σ and ς).
    return caseFolded(a) == caseFolded(b);
}

// Linear scan returning the first match, as a pointer into columns that stays valid only while
// that vector is unchanged.
const Column* TableDefinition::columnByNumber(uint16_t number) const {
    for (const auto& column : columns) {
        if (column.number == number) {
            return &column;
        }
    }
    return nullptr;
}

// Linear scan, first case-blind match wins; same pointer rule as columnByNumber.
const Column* TableDefinition::findColumn(std::string_view columnName) const {
    for (const auto& column : columns) {
        if (equalsIgnoringCase(column.name, columnName)) {
            return &column;
        }
    }
    return nullptr;
}

TableDefinition readTableDefinition(PageFile& file, const RowFormat& format, uint32_t firstPage,
                                    std::string_view name) {
    const FormatLayout& layout = format.layout;
    TableDefinition table;
    table.name = std::string(name);
    table.firstPage = firstPage;
    std::vector<uint8_t> bytes = collectDefinition(file, layout, firstPage, table.pages);
    // The view is labelled with the first page's number.
    ByteView def(bytes, ViewLabel::numbered("table definition at page ", firstPage));

    table.rowCount = def.u32(layout.tdefRowCountOffset);
    table.autoNumber = def.u32(layout.tdefAutoNumberOffset);
    table.tableType = def.u8(layout.tdefTableTypeOffset);
    table.maxColumns = def.u16(layout.tdefMaxColumnsOffset);
    table.varColumnCount = def.u16(layout.tdefVarColumnsOffset);
    uint16_t columnCount = def.u16(layout.tdefColumnCountOffset);
    table.indexCount = def.u32(layout.tdefIndexCountOffset);
    table.realIndexCount = def.u32(layout.tdefRealIndexCountOffset);
    table.usageMap = def.u32(layout.tdefUsageMapOffset);
    table.freeMap = def.u32(layout.tdefFreeMapOffset);

    // Column entries start after the fixed header block and one realIndexEntrySize entry per real
    // index. With 2 real indexes they begin at tdefBlockEnd + 2 × realIndexEntrySize.
    size_t at = layout.tdefBlockEnd + size_t{table.realIndexCount} * layout.realIndexEntrySize;
    def.require(at, size_t{columnCount} * layout.columnEntrySize);
    table.columns.reserve(columnCount);
    for (uint16_t i = 0; i < columnCount; ++i) {
        table.columns.push_back(readColumn(def, layout, at));
        at += layout.columnEntrySize;
    }
    // Names follow all column entries in the same order, so they are attached here, before the
    // sort below reorders the columns.
    for (auto& column : table.columns) {
        column.name = readName(def, format, at);
    }
    readIndexes(def, format, at, table);
    // The long-value maps begin where the last index name ends; the offset is into the joined
    // bytes, not any one page.
    table.longValueMapsOffset = static_cast<uint32_t>(at);
    // Each name is already on its column, so sorting by number keeps them paired. Stability keeps
    // file order among equal numbers, so checkColumns names such a pair in that order.
    std::stable_sort(table.columns.begin(), table.columns.end(),
                     [](const Column& a, const Column& b) { return a.number < b.number; });
    // Both checks need the sorted columns and the index names, so they run last.
    checkColumns(table);
    checkIndexes(table);
    return table;
}

}  // namespace jet
