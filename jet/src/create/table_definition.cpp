/*
 * Builds the on-disk table definition of a new table in three steps. layoutTable turns a schema
 * into a TableDefinition by numbering the columns, giving fixed columns their offsets and variable
 * columns their slots, and pairing each index with a real index. encodeTableDefinition serializes
 * that definition, plus the long-value map records, into one byte stream whose first bytes are the
 * first page's header. tableDefinitionPageCount tells how many pages the stream needs.
 * tableDefinitionPages then cuts the stream at those sizes, gives each continuation page its own
 * header, and chains every page to the next.
 */
#include "create/table_definition.h"

#include <algorithm>

#include "jet/format.h"
#include "write/mutable_byte_view.h"
#include "read/row_decoder.h"
#include "read/text_codec.h"

namespace jet::wr {

namespace {

// Layout of the Jet 4 table definition (offsets from the start of the
// first page; continuation pages repeat the 8-byte page header). The
// offsets the reader knows come from its layout; the rest only the writer needs.
const FormatLayout& kLayout = layoutFor(JetVersion::Jet4);
// The first page's header is part of the stream itself; only the pages after it get this header
// added when the stream is split.
constexpr uint32_t kPageHeader = kTdefContinuationHeader;
constexpr uint32_t kFreeSpaceOffset = tdef4::kFreeSpaceOffset;
constexpr uint32_t kColumnTableNumberOffset = tdef4::kColumnTableNumberOffset;
const uint32_t kLengthOffset = kLayout.tdefLengthOffset;
constexpr uint32_t kTableNumberOffset = tdef4::kTableNumberOffset;
const uint32_t kRowCountOffset = kLayout.tdefRowCountOffset;
const uint32_t kAutoNumberOffset = kLayout.tdefAutoNumberOffset;
constexpr uint32_t kAutoNumberFlagOffset = tdef4::kAutoNumberFlagOffset;
const uint32_t kTableTypeOffset = kLayout.tdefTableTypeOffset;
const uint32_t kMaxColumnsOffset = kLayout.tdefMaxColumnsOffset;
const uint32_t kVarColumnsOffset = kLayout.tdefVarColumnsOffset;
const uint32_t kColumnCountOffset = kLayout.tdefColumnCountOffset;
const uint32_t kIndexCountOffset = kLayout.tdefIndexCountOffset;
const uint32_t kRealIndexCountOffset = kLayout.tdefRealIndexCountOffset;
const uint32_t kUsageMapOffset = kLayout.tdefUsageMapOffset;
const uint32_t kFreeMapOffset = kLayout.tdefFreeMapOffset;
// The real index entries start right after the fixed header block, and the column entries follow
// them.
const uint32_t kRealIndexEntriesOffset = kLayout.tdefBlockEnd;
const uint32_t kColumnEntrySize = kLayout.columnEntrySize;
// A number Access writes in the header, in every column entry and every
// logical index entry; real index definitions start with kIndexTag.
constexpr uint32_t kTableNumber = 1625;
constexpr uint32_t kIndexTag = 1923;
// Access 2000 and later set this flag on every index they write.
constexpr uint8_t kIndexWrittenByJet4 = 0x80;
// All bits set in the related-index field means a logical index with no related index.
constexpr uint32_t kNoRelatedIndex = 0xFFFFFFFF;

// The length a column entry declares: the fixed size of the type, the
// bytes of a text or binary column, 1 for Yes/No (whose value lives in the
// null mask), 0 for memo and OLE.
uint16_t storedLength(const ColumnSchema& c) {
    // Text is stored as UTF-16, so a Text(255) column declares 510 bytes.
    switch (c.type) {
        case ColumnType::Boolean: return 1;
        case ColumnType::Text: return static_cast<uint16_t>(c.size * 2);
        case ColumnType::Binary: return c.size;
        default: return static_cast<uint16_t>(fixedTypeSize(c.type));
    }
}

// Boolean counts as fixed here, although layoutTable gives it no bytes in the fixed area.
bool isFixedType(ColumnType type) {
    return type != ColumnType::Text && type != ColumnType::Memo && type != ColumnType::Binary &&
           type != ColumnType::Ole;
}

}  // namespace

TableDefinition layoutTable(const TableSchema& schema, uint8_t tableType) {
    TableDefinition def;
    def.name = schema.name;
    def.tableType = tableType;
    // The running end of the fixed area, in bytes; variable slots are counted separately in
    // varIndex.
    uint16_t fixedOffset = 0;
    uint16_t varIndex = 0;
    for (const ColumnSchema& cs : schema.columns) {
        Column c;
        c.name = cs.name;
        c.type = cs.type;
        // Columns are numbered by their position in the schema, starting at 0.
        c.number = static_cast<uint16_t>(def.columns.size());
        c.length = storedLength(cs);
        c.sortOrder = sort_order::kGeneral;
        c.flags = column_flag::kNullable;
        if (tableType == table_type::kSystem) c.flags |= column_flag::kReplication;
        if (cs.autoNumber) c.flags |= column_flag::kAutoLong;
        if (isFixedType(cs.type)) {
            c.flags |= column_flag::kFixedLength;
            c.fixedOffset = fixedOffset;
            c.varIndex = varIndex;  // Access repeats the next variable slot here
            // Example, MSysACEs: ObjectId gets offset 0 and slot 0, SID gets variable slot 0, ACM
            // gets offset 4 and slot 1, and FInheritable gets offset 8 and slot 1, with no bytes
            // added after it; varColumnCount ends at 1.
            if (cs.type != ColumnType::Boolean) fixedOffset = static_cast<uint16_t>(fixedOffset + c.length);
        } else {
            c.varIndex = varIndex++;
        }
        // System tables store their text uncompressed.
        c.compressedUnicode = tableType == table_type::kUser &&
                              (cs.type == ColumnType::Text || cs.type == ColumnType::Memo);
        def.columns.push_back(c);
    }
    def.maxColumns = static_cast<uint16_t>(def.columns.size());
    def.varColumnCount = varIndex;
    for (const IndexSchema& is : schema.indexes) {
        RealIndex real;
        real.number = static_cast<uint32_t>(def.realIndexes.size());
        // Every column an index names must exist in the schema, since the findColumn result is
        // dereferenced without a check; all index columns are ascending.
        for (const std::string& name : is.columns) real.columns.push_back({def.findColumn(name)->number, true});
        real.flags = kIndexWrittenByJet4;
        // A primary key is always unique and also required.
        if (is.unique || is.primaryKey) real.flags |= index_flag::kUnique;
        if (is.primaryKey) real.flags |= index_flag::kRequired;
        LogicalIndex logical;
        logical.name = is.name;
        // Each logical index gets its own real index with the same number, so the two lists run in
        // parallel.
        logical.number = real.number;
        logical.realIndex = real.number;
        logical.kind = is.primaryKey ? IndexKind::PrimaryKey : IndexKind::Ordinary;
        def.realIndexes.push_back(std::move(real));
        def.indexes.push_back(std::move(logical));
    }
    def.realIndexCount = static_cast<uint32_t>(def.realIndexes.size());
    def.indexCount = static_cast<uint32_t>(def.indexes.size());
    return def;
}

namespace {

// The 2-byte prefix counts bytes, not characters: "Id" becomes 4 UTF-16 bytes with a prefix of 4,
// making 6 bytes in all.
void appendName(std::vector<uint8_t>& out, const std::string& text) {
    std::vector<uint8_t> name = utf8ToUtf16(text);  // names are checked for UTF-8 before
    size_t at = out.size();
    out.resize(at + 2 + name.size());
    // The view is taken after the resize, because the resize may move the vector's storage.
    MutableByteView entry(std::span<uint8_t>(out).subspan(at), "name");
    entry.setU16(0, static_cast<uint16_t>(name.size()));
    entry.write(2, name);
}

// A zero-filled entry gets the tag, then kIndexColumnSlots slots of 3 bytes each: a column number
// and an order byte. The slots after the index's columns hold kNoIndexColumn.
void appendRealIndex(std::vector<uint8_t>& out, const RealIndex& index) {
    size_t at = out.size();
    out.resize(at + kLayout.realIndexDefinitionSize, 0);
    MutableByteView entry(std::span<uint8_t>(out).subspan(at), "real index definition");
    entry.setU32(0, kIndexTag);
    for (uint32_t slot = 0; slot < kIndexColumnSlots; ++slot) {
        // Slot 2, for example, starts 6 bytes past realIndexColumnsOffset.
        const size_t column = kLayout.realIndexColumnsOffset + 3 * size_t{slot};
        if (slot < index.columns.size()) {
            entry.setU16(column, index.columns[slot].columnNumber);
            entry.setU8(column + 2, index.columns[slot].ascending ? kIndexColumnAscending : 0);
        } else {
            entry.setU16(column, kNoIndexColumn);
        }
    }
    entry.setU32(kLayout.realIndexUsageMapOffset, index.usageMap);
    entry.setU32(kLayout.realIndexFirstPageOffset, index.firstPage);
    entry.setU8(kLayout.realIndexFlagsOffset, index.flags);
}

// Fields the code does not set stay zero, which includes the type byte of an index that is not a
// primary key.
void appendLogicalIndex(std::vector<uint8_t>& out, const LogicalIndex& index) {
    size_t at = out.size();
    out.resize(at + kLayout.logicalIndexEntrySize, 0);
    MutableByteView entry(std::span<uint8_t>(out).subspan(at), "logical index entry");
    entry.setU32(0, kTableNumber);
    entry.setU32(kLayout.logicalIndexNumberOffset, index.number);
    entry.setU32(kLayout.logicalIndexRealIndexOffset, index.realIndex);
    entry.setU32(kLayout.logicalIndexRelatedIndexOffset, kNoRelatedIndex);
    entry.setU8(kLayout.logicalIndexTypeOffset, index.kind == IndexKind::PrimaryKey ? kLogicalIndexPrimaryKey : 0);
}

}  // namespace

// The stream's order is: the header block, then room for the real index entries (left zero), the
// column entries, the column names, the real index definitions, the logical index entries, the
// logical index names, the long-value map records, and an end marker. The total length is written
// into the header last.
std::vector<uint8_t> encodeTableDefinition(const TableDefinition& def,
                                           std::span<const LongValueMaps> longValueMaps) {
    // For example, with two real indexes the column entries start two real-index entries past
    // tdefBlockEnd.
    const uint32_t columnsOffset =
        kRealIndexEntriesOffset + kLayout.realIndexEntrySize * static_cast<uint32_t>(def.realIndexes.size());
    std::vector<uint8_t> out(columnsOffset + kColumnEntrySize * def.columns.size(), 0);
    MutableByteView b(out, "new table definition");
    b.setU8(0, page_type::kTableDefinition);
    b.setU8(1, kPageMark);
    b.setU32(kTableNumberOffset, kTableNumber);
    b.setU32(kRowCountOffset, def.rowCount);
    b.setU32(kAutoNumberOffset, def.autoNumber);
    b.setU8(kAutoNumberFlagOffset, 0x01);
    b.setU8(kTableTypeOffset, def.tableType);
    b.setU16(kMaxColumnsOffset, def.maxColumns);
    b.setU16(kVarColumnsOffset, def.varColumnCount);
    b.setU16(kColumnCountOffset, static_cast<uint16_t>(def.columns.size()));
    b.setU32(kIndexCountOffset, static_cast<uint32_t>(def.indexes.size()));
    b.setU32(kRealIndexCountOffset, static_cast<uint32_t>(def.realIndexes.size()));
    b.setU32(kUsageMapOffset, def.usageMap);
    b.setU32(kFreeMapOffset, def.freeMap);
    for (size_t i = 0; i < def.columns.size(); ++i) {
        const Column& c = def.columns[i];
        MutableByteView entry = b.sub(columnsOffset + kColumnEntrySize * i, kColumnEntrySize, "column entry");
        entry.setU8(kLayout.colTypeOffset, static_cast<uint8_t>(c.type));
        entry.setU32(kColumnTableNumberOffset, kTableNumber);
        entry.setU16(kLayout.colNumberOffset, c.number);
        entry.setU16(kLayout.colVarIndexOffset, c.varIndex);
        // The column number also goes into the column-index field.
        entry.setU16(kLayout.colIndexOffset, c.number);
        entry.setU16(kLayout.colSortOrderOffset, c.sortOrder);
        entry.setU8(kLayout.colFlagsOffset, c.flags);
        entry.setU8(kLayout.colMiscFlagsOffset, c.compressedUnicode ? kCompressedUnicodeFlag : 0);
        entry.setU16(kLayout.colFixedOffsetOffset, c.fixedOffset);
        entry.setU16(kLayout.colLengthOffset, c.length);
    }
    // The names follow the column entries in the same order, each prefixed by its byte length.
    for (const Column& c : def.columns) appendName(out, c.name);
    for (const RealIndex& index : def.realIndexes) appendRealIndex(out, index);
    for (const LogicalIndex& index : def.indexes) appendLogicalIndex(out, index);
    for (const LogicalIndex& index : def.indexes) appendName(out, index.name);
    // One fixed-size record is written per memo or OLE column, in the order the caller gives them.
    for (const LongValueMaps& m : longValueMaps) {
        size_t at = out.size();
        out.resize(at + long_value_maps::kRecordSize);
        MutableByteView entry(std::span<uint8_t>(out).subspan(at), "long value maps");
        entry.setU16(0, m.columnNumber);
        entry.setU32(long_value_maps::kUsedMapOffset, m.usedMap);
        entry.setU32(long_value_maps::kFreeMapOffset, m.freeMap);
    }
    // The end marker is written even when there are no long-value maps.
    size_t at = out.size();
    out.resize(at + 2);
    // A fresh view is needed because b points into storage that the appends above may have moved.
    MutableByteView whole(out, "new table definition");
    whole.setU16(at, long_value_maps::kEnd);
    // The length counts the whole stream, including the first page's header bytes and the end
    // marker.
    whole.setU32(kLengthOffset, static_cast<uint32_t>(out.size()));
    return out;
}

// The first page holds pageSize bytes of the stream, and each later page holds pageSize minus
// kPageHeader. For example, with a page size of 4096 and a 5000-byte stream, the rest is 904
// bytes, giving ceil(904/4088) = 1 more page, so 2 pages. An empty stream still gets 1 page.
uint32_t tableDefinitionPageCount(size_t streamLength, uint32_t pageSize) {
    if (streamLength <= pageSize) return 1;
    size_t rest = streamLength - pageSize;
    return static_cast<uint32_t>(1 + (rest + (pageSize - kPageHeader) - 1) / (pageSize - kPageHeader));
}

// Expects as many page numbers as tableDefinitionPageCount returns for this stream and page size.
std::vector<std::vector<uint8_t>> tableDefinitionPages(const std::vector<uint8_t>& stream,
                                                       std::span<const uint32_t> pageNumbers,
                                                       uint32_t pageSize) {
    std::vector<std::vector<uint8_t>> pages;
    size_t taken = 0;
    for (size_t i = 0; i < pageNumbers.size(); ++i) {
        std::vector<uint8_t> page(pageSize, 0);
        MutableByteView bytes(page, ViewLabel::page(pageNumbers[i]));
        // A continuation page's data starts after its own header; the first page's header is
        // already at the front of the stream.
        size_t from = i == 0 ? 0 : kPageHeader;
        size_t n = std::min<size_t>(stream.size() - taken, pageSize - from);
        bytes.write(from, std::span<const uint8_t>(stream).subspan(taken, n));
        taken += n;
        // The type and mark are written after the copy so that every page, continuation pages
        // included, carries them.
        bytes.setU8(0, page_type::kTableDefinition);
        bytes.setU8(1, kPageMark);
        auto used = static_cast<uint32_t>(from + n);
        // Example: a 4096-byte continuation page holding 904 stream bytes has used = 912, so the
        // free space is 4096 - 912 - 8 = 3176. The value is clamped to 0 when used + 8 reaches the
        // page size.
        bytes.setU16(kFreeSpaceOffset,
                     static_cast<uint16_t>(pageSize > used + kPageHeader ? pageSize - used - kPageHeader : 0));
        // Each page points to the next page number; the last page points to 0.
        bytes.setU32(kLayout.tdefNextPageOffset, i + 1 < pageNumbers.size() ? pageNumbers[i + 1] : 0);
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace jet::wr
