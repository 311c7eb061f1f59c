// The layout of Jet 3 (Access 97) and Jet 4 (Access 2000-2003) files:
// page types, flags and the byte offsets of every structure the engine
// reads or writes, per version. Parsing code takes offsets from here only.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace jet {

enum class JetVersion { Jet3, Jet4 };

// Text for messages: "Jet 3" or "Jet 4".
std::string_view versionName(JetVersion version);

// First byte of every page.
namespace page_type {
inline constexpr uint8_t kDatabaseHeader = 0x00;
inline constexpr uint8_t kData = 0x01;
inline constexpr uint8_t kTableDefinition = 0x02;
inline constexpr uint8_t kIndexNode = 0x03;
inline constexpr uint8_t kIndexLeaf = 0x04;
inline constexpr uint8_t kUsageMap = 0x05;
}  // namespace page_type
// The second byte of every page but the header page.
inline constexpr uint8_t kPageMark = 0x01;
// Table definition pages after the first repeat the 8-byte page header.
inline constexpr uint32_t kTdefContinuationHeader = 8;
// Fields of the Jet 4 table definition that only the writer needs: the
// free bytes of each of its pages, the number Access writes in the header
// (and in every column entry, after the type byte), and the flag byte after
// the autonumber.
namespace tdef4 {
inline constexpr uint32_t kFreeSpaceOffset = 2;
inline constexpr uint32_t kTableNumberOffset = 12;
inline constexpr uint32_t kAutoNumberFlagOffset = 24;
inline constexpr uint32_t kColumnTableNumberOffset = 1;  // in a column entry
}  // namespace tdef4
// After the index names, one record per memo and OLE column: its number
// (2 bytes) and the row pointers of its used-pages and free-pages maps
// (4 bytes each); the list ends with kLongValueMapsEnd.
namespace long_value_maps {
inline constexpr uint32_t kRecordSize = 10;
inline constexpr uint32_t kUsedMapOffset = 2;
inline constexpr uint32_t kFreeMapOffset = 6;
inline constexpr uint16_t kEnd = 0xFFFF;
}  // namespace long_value_maps

// The table definition's type byte.
namespace table_type {
inline constexpr uint8_t kUser = 0x4E;
inline constexpr uint8_t kSystem = 0x53;
}  // namespace table_type

// Sort orders, of the database (in its header) and of each text column: the
// locale number of the collation.
namespace sort_order {
inline constexpr uint16_t kGeneral = 0x0409;  // 1033, what Access writes by default
}  // namespace sort_order

// Column type codes of the table definition.
enum class ColumnType : uint8_t {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
    Guid = 0x0F,
    Numeric = 0x10,
};

// Whether the engine knows the type code; "Boolean", "Text"... for messages.
bool isKnownColumnType(uint8_t code);
std::string_view columnTypeName(ColumnType type);

// The database header page (page 0).
namespace header {
inline constexpr uint32_t kMagicOffset = 0x00;  // 00 01 00 00
inline constexpr std::array<uint8_t, 4> kMagic = {0x00, 0x01, 0x00, 0x00};
inline constexpr uint32_t kFormatIdOffset = 0x04;  // 16 bytes
inline constexpr std::string_view kJetFormatId{"Standard Jet DB\0", 16};
inline constexpr std::string_view kAceFormatId{"Standard ACE DB\0", 16};
inline constexpr uint32_t kVersionOffset = 0x14;
inline constexpr uint8_t kVersionJet3 = 0x00;
inline constexpr uint8_t kVersionJet4 = 0x01;
// From here on, 126 (Jet 3) or 128 (Jet 4) bytes are masked with kMaskKey's
// RC4 key stream.
inline constexpr uint32_t kMaskedOffset = 0x18;
inline constexpr std::array<uint8_t, 4> kMaskKey = {0xC7, 0xDA, 0x39, 0x6B};
inline constexpr uint32_t kCodePageOffset = 0x3C;       // u16, masked
inline constexpr uint32_t kSortOrderOffset = 0x6E;      // u32, masked (sort_order::)
inline constexpr uint32_t kEncryptionKeyOffset = 0x3E;  // u32, masked; 0 = not encrypted
inline constexpr uint32_t kPasswordOffset = 0x42;       // masked
// Jet 4 masks the password again with the whole days of the creation date.
inline constexpr uint32_t kCreationDateOffset = 0x72;  // double, masked
}  // namespace header

// Offset word of a row slot on a data page.
namespace row_slot {
inline constexpr uint16_t kOffsetMask = 0x1FFF;
inline constexpr uint16_t kLookupFlag = 0x4000;   // pointer to a moved row, or deleted
inline constexpr uint16_t kMovedOrDeletedFlag = 0x8000;
inline constexpr uint16_t kDeleted = 0xC000;     // both flags: what Access writes on delete
}  // namespace row_slot

// Long value (memo, OLE) reference stored in the row: 12 bytes.
namespace long_value {
inline constexpr uint32_t kReferenceSize = 12;
inline constexpr uint32_t kLengthMask = 0x3FFFFFFF;
inline constexpr uint32_t kInlineFlag = 0x80000000;   // data follows the reference
inline constexpr uint32_t kSinglePageFlag = 0x40000000;  // data is one row elsewhere
// Neither flag: a chain of rows, each starting with the 4-byte pointer to the next.
inline constexpr uint32_t kPointerOffset = 4;  // row pointer: page << 8 | row
inline constexpr std::array<uint8_t, 4> kPageTag = {'L', 'V', 'A', 'L'};
}  // namespace long_value

// Usage maps (the pages a table owns), stored as a row on a data page.
namespace usage_map {
inline constexpr uint8_t kInline = 0x00;    // u32 first page, then the bitmap
inline constexpr uint8_t kIndirect = 0x01;  // u32 page numbers of bitmap pages
inline constexpr uint32_t kBitmapPageHeader = 4;  // bytes before the bitmap of a type 0x05 page
}  // namespace usage_map

// Column flags of the table definition.
namespace column_flag {
inline constexpr uint8_t kFixedLength = 0x01;
inline constexpr uint8_t kNullable = 0x02;
inline constexpr uint8_t kAutoLong = 0x04;
inline constexpr uint8_t kReplication = 0x10;
inline constexpr uint8_t kAutoGuid = 0x40;
inline constexpr uint8_t kHyperlink = 0x80;
}  // namespace column_flag
inline constexpr uint8_t kCompressedUnicodeFlag = 0x01;  // Jet 4 column "misc flags"
// Access compresses a memo only when the compressed form takes 4,096 bytes
// or less (Access help, "About compressing the data in a Text, Memo, or
// Hyperlink field"); longer memos are stored as UTF-16.
inline constexpr uint32_t kMaxCompressedMemoBytes = 4096;

// Index definitions.
namespace index_flag {
inline constexpr uint8_t kUnique = 0x01;
inline constexpr uint8_t kIgnoreNulls = 0x02;
inline constexpr uint8_t kRequired = 0x08;
}  // namespace index_flag
inline constexpr uint32_t kIndexColumnSlots = 10;  // columns a real index may hold
inline constexpr uint16_t kNoIndexColumn = 0xFFFF;
inline constexpr uint8_t kIndexColumnAscending = 0x01;  // order byte; 0x00 is descending
inline constexpr uint8_t kLogicalIndexPrimaryKey = 0x01;  // logical index type byte
inline constexpr uint8_t kLogicalIndexForeignKey = 0x02;

// Index entries: the key, then the row (page in 3 bytes and slot, stored
// most significant byte first), then on node pages the child page (4
// bytes, most significant first).
namespace index_entry {
inline constexpr uint32_t kRowPointerSize = 4;
inline constexpr uint32_t kChildPageSize = 4;
}  // namespace index_entry

// The MSysObjects catalog table always starts on this page.
inline constexpr uint32_t kCatalogTableDefinitionPage = 2;

// Offsets and sizes that differ between the versions.
struct FormatLayout {
    JetVersion version;
    uint32_t pageSize;

    // header page
    uint32_t headerMaskLength;
    uint32_t passwordLength;

    // data pages
    uint32_t dataFreeSpaceOffset;
    uint32_t dataOwnerOffset;  // table definition page, or "LVAL"
    uint32_t dataRowCountOffset;
    uint32_t dataFirstSlotOffset;

    // table definition pages
    uint32_t tdefNextPageOffset;
    uint32_t tdefLengthOffset;
    uint32_t tdefRowCountOffset;
    uint32_t tdefAutoNumberOffset;
    uint32_t tdefTableTypeOffset;
    uint32_t tdefMaxColumnsOffset;
    uint32_t tdefVarColumnsOffset;
    uint32_t tdefColumnCountOffset;
    uint32_t tdefIndexCountOffset;
    uint32_t tdefRealIndexCountOffset;
    uint32_t tdefUsageMapOffset;
    uint32_t tdefFreeMapOffset;
    uint32_t tdefBlockEnd;  // first real-index entry
    uint32_t realIndexEntrySize;

    // one column entry
    uint32_t columnEntrySize;
    uint32_t colTypeOffset;
    uint32_t colNumberOffset;
    uint32_t colVarIndexOffset;
    uint32_t colIndexOffset;
    uint32_t colSortOrderOffset;  // text columns
    uint32_t colCodePageOffset;   // Jet 3 text columns; 0 = none
    uint32_t colPrecisionOffset;  // numeric: precision, then scale
    uint32_t colFlagsOffset;
    uint32_t colMiscFlagsOffset;  // Jet 4: compressed unicode; 0 = none
    uint32_t colFixedOffsetOffset;
    uint32_t colLengthOffset;
    uint32_t columnNameLengthSize;  // 1 (bytes of code page text) or 2 (bytes of UCS-2)

    // rows: size of the column count and variable count fields
    uint32_t rowCountSize;

    // real index definitions, after the column names: the columns (10 of
    // 2-byte number and 1-byte order), usage map, first page and flags
    uint32_t realIndexDefinitionSize;
    uint32_t realIndexColumnsOffset;
    uint32_t realIndexUsageMapOffset;
    uint32_t realIndexFirstPageOffset;
    uint32_t realIndexFlagsOffset;

    // logical index entries, after the real index definitions; their names follow
    uint32_t logicalIndexEntrySize;
    uint32_t logicalIndexNumberOffset;
    uint32_t logicalIndexRealIndexOffset;
    uint32_t logicalIndexRelatedTableTypeOffset;
    uint32_t logicalIndexRelatedIndexOffset;
    uint32_t logicalIndexRelatedTableOffset;
    uint32_t logicalIndexCascadeUpdatesOffset;
    uint32_t logicalIndexCascadeDeletesOffset;
    uint32_t logicalIndexTypeOffset;

    // index pages (node 0x03, leaf 0x04)
    uint32_t indexPrevPageOffset;
    uint32_t indexNextPageOffset;
    uint32_t indexTailPageOffset;
    uint32_t indexPrefixLengthOffset;
    uint32_t indexPrefixLengthSize;  // 1 (Jet 3) or 2
    uint32_t indexLevelOffset;       // 0 on a leaf, one more than its children on a node
    uint32_t indexBitmapOffset;        // one bit per byte of the entry area
    uint32_t indexFirstEntryOffset;    // the entry area runs to the page's end
};

const FormatLayout& layoutFor(JetVersion version);

}  // namespace jet
