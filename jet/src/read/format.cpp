/*
 * Turns the format's version and column-type codes into names, and holds the two fixed byte
 * layouts, one per Jet version, that the readers look fields up in. layoutFor picks a layout from
 * a version. Each offset in a layout is counted in bytes from the start of the structure its name
 * gives (data page, table definition, column entry, real or logical index entry, index page), so a
 * reader asks the layout for a field's position instead of writing it in. Both layouts are
 * constexpr objects with static storage, so a reference returned by layoutFor stays valid for the
 * whole program.
 */
#include "jet/format.h"

namespace jet {

// Any value other than Jet3 is named "Jet 4", the same split layoutFor makes.
std::string_view versionName(JetVersion version) {
    return version == JetVersion::Jet3 ? "Jet 3" : "Jet 4";
}

// Accepts the raw codes 0x01 through 0x0C, plus 0x0F and 0x10. A code such as 0x0D or 0x11 returns
// false, so a caller can refuse it before casting it to ColumnType.
bool isKnownColumnType(uint8_t code) {
    return (code >= 0x01 && code <= 0x0C) || code == 0x0F || code == 0x10;
}

// The switch names every enumerator with its display name.
std::string_view columnTypeName(ColumnType type) {
    switch (type) {
        case ColumnType::Boolean: return "Boolean";
        case ColumnType::Byte: return "Byte";
        case ColumnType::Integer: return "Integer";
        case ColumnType::Long: return "Long";
        case ColumnType::Currency: return "Currency";
        case ColumnType::Single: return "Single";
        case ColumnType::Double: return "Double";
        case ColumnType::DateTime: return "Date/Time";
        case ColumnType::Binary: return "Binary";
        case ColumnType::Text: return "Text";
        case ColumnType::Ole: return "OLE";
        case ColumnType::Memo: return "Memo";
        case ColumnType::Guid: return "GUID";
        case ColumnType::Numeric: return "Numeric";
    }
    // Reached only for a value cast into ColumnType that matches none of the cases, for example a
    // raw code that was never checked.
    return "unknown";
}

namespace {

// Jet 3 uses 2048-byte pages and one-byte rowCountSize, columnNameLengthSize and
// indexPrefixLengthSize. colCodePageOffset and colPrecisionOffset share offset 11, so they are the
// same bytes of a column entry read two ways.
constexpr FormatLayout kJet3{
    .version = JetVersion::Jet3,
    .pageSize = 2048,
    .headerMaskLength = 126,
    .passwordLength = 20,
    .dataFreeSpaceOffset = 2,
    .dataOwnerOffset = 4,
    .dataRowCountOffset = 8,
    .dataFirstSlotOffset = 10,
    .tdefNextPageOffset = 4,
    .tdefLengthOffset = 8,
    .tdefRowCountOffset = 12,
    .tdefAutoNumberOffset = 16,
    .tdefTableTypeOffset = 20,
    .tdefMaxColumnsOffset = 21,
    .tdefVarColumnsOffset = 23,
    .tdefColumnCountOffset = 25,
    .tdefIndexCountOffset = 27,
    .tdefRealIndexCountOffset = 31,
    .tdefUsageMapOffset = 35,
    .tdefFreeMapOffset = 39,
    .tdefBlockEnd = 43,
    .realIndexEntrySize = 8,
    .columnEntrySize = 18,
    .colTypeOffset = 0,
    .colNumberOffset = 1,
    .colVarIndexOffset = 3,
    .colIndexOffset = 5,
    .colSortOrderOffset = 9,
    .colCodePageOffset = 11,
    .colPrecisionOffset = 11,
    .colFlagsOffset = 13,
    .colMiscFlagsOffset = 0,
    .colFixedOffsetOffset = 14,
    .colLengthOffset = 16,
    .columnNameLengthSize = 1,
    .rowCountSize = 1,
    .realIndexDefinitionSize = 39,
    .realIndexColumnsOffset = 0,
    .realIndexUsageMapOffset = 30,
    .realIndexFirstPageOffset = 34,
    .realIndexFlagsOffset = 38,
    .logicalIndexEntrySize = 20,
    .logicalIndexNumberOffset = 0,
    .logicalIndexRealIndexOffset = 4,
    .logicalIndexRelatedTableTypeOffset = 8,
    .logicalIndexRelatedIndexOffset = 9,
    .logicalIndexRelatedTableOffset = 13,
    .logicalIndexCascadeUpdatesOffset = 17,
    .logicalIndexCascadeDeletesOffset = 18,
    .logicalIndexTypeOffset = 19,
    .indexPrevPageOffset = 8,
    .indexNextPageOffset = 12,
    .indexTailPageOffset = 16,
    .indexPrefixLengthOffset = 20,
    .indexPrefixLengthSize = 1,
    .indexLevelOffset = 21,
    .indexBitmapOffset = 0x16,
    .indexFirstEntryOffset = 0xF8,
};

// Jet 4 uses 4096-byte pages, two-byte sizes where Jet 3 has one, and wider entries: a column
// entry is 25 bytes instead of 18, and a real index definition is 52 bytes instead of 39.
constexpr FormatLayout kJet4{
    .version = JetVersion::Jet4,
    .pageSize = 4096,
    .headerMaskLength = 128,
    .passwordLength = 40,
    .dataFreeSpaceOffset = 2,
    .dataOwnerOffset = 4,
    .dataRowCountOffset = 12,
    .dataFirstSlotOffset = 14,
    .tdefNextPageOffset = 4,
    .tdefLengthOffset = 8,
    .tdefRowCountOffset = 16,
    .tdefAutoNumberOffset = 20,
    .tdefTableTypeOffset = 40,
    .tdefMaxColumnsOffset = 41,
    .tdefVarColumnsOffset = 43,
    .tdefColumnCountOffset = 45,
    .tdefIndexCountOffset = 47,
    .tdefRealIndexCountOffset = 51,
    .tdefUsageMapOffset = 55,
    .tdefFreeMapOffset = 59,
    .tdefBlockEnd = 63,
    .realIndexEntrySize = 12,
    .columnEntrySize = 25,
    .colTypeOffset = 0,
    .colNumberOffset = 5,
    .colVarIndexOffset = 7,
    .colIndexOffset = 9,
    .colSortOrderOffset = 11,
    .colCodePageOffset = 0,
    .colPrecisionOffset = 11,
    .colFlagsOffset = 15,
    .colMiscFlagsOffset = 16,
    .colFixedOffsetOffset = 21,
    .colLengthOffset = 23,
    .columnNameLengthSize = 2,
    .rowCountSize = 2,
    .realIndexDefinitionSize = 52,
    .realIndexColumnsOffset = 4,
    .realIndexUsageMapOffset = 34,
    .realIndexFirstPageOffset = 38,
    .realIndexFlagsOffset = 46,
    .logicalIndexEntrySize = 28,
    .logicalIndexNumberOffset = 4,
    .logicalIndexRealIndexOffset = 8,
    .logicalIndexRelatedTableTypeOffset = 12,
    .logicalIndexRelatedIndexOffset = 13,
    .logicalIndexRelatedTableOffset = 17,
    .logicalIndexCascadeUpdatesOffset = 21,
    .logicalIndexCascadeDeletesOffset = 22,
    .logicalIndexTypeOffset = 23,
    .indexPrevPageOffset = 12,
    .indexNextPageOffset = 16,
    .indexTailPageOffset = 20,
    .indexPrefixLengthOffset = 24,
    .indexPrefixLengthSize = 2,
    .indexLevelOffset = 26,
    .indexBitmapOffset = 0x1B,
    .indexFirstEntryOffset = 0x1E0,
};

}  // namespace

// Like versionName, this gives kJet4 for any value other than Jet3.
const FormatLayout& layoutFor(JetVersion version) {
    return version == JetVersion::Jet3 ? kJet3 : kJet4;
}

}  // namespace jet
