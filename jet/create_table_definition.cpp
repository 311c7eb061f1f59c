#include "jet/create_table_definition.h"

#include <algorithm>

#include "jet/format.h"
#include "jet/row_decoder.h"
#include "jet/write_bytes.h"
#include "jet/write_text.h"

namespace jet::wr {

namespace {

// Layout of the Jet 4 table definition (offsets from the start of the
// first page; continuation pages repeat the 8-byte page header). The
// offsets the reader knows come from its layout; the rest only the writer needs.
const FormatLayout& kLayout = layoutFor(JetVersion::Jet4);
constexpr uint32_t kPageHeader = 8;
const uint32_t kLengthOffset = kLayout.tdefLengthOffset;
constexpr uint32_t kTableNumberOffset = 12;
const uint32_t kRowCountOffset = kLayout.tdefRowCountOffset;
const uint32_t kAutoNumberOffset = kLayout.tdefAutoNumberOffset;
constexpr uint32_t kAutoNumberFlagOffset = 24;
const uint32_t kTableTypeOffset = kLayout.tdefTableTypeOffset;
const uint32_t kMaxColumnsOffset = kLayout.tdefMaxColumnsOffset;
const uint32_t kVarColumnsOffset = kLayout.tdefVarColumnsOffset;
const uint32_t kColumnCountOffset = kLayout.tdefColumnCountOffset;
const uint32_t kIndexCountOffset = kLayout.tdefIndexCountOffset;
const uint32_t kRealIndexCountOffset = kLayout.tdefRealIndexCountOffset;
const uint32_t kUsageMapOffset = kLayout.tdefUsageMapOffset;
const uint32_t kFreeMapOffset = kLayout.tdefFreeMapOffset;
const uint32_t kColumnsOffset = kLayout.tdefBlockEnd;
const uint32_t kColumnEntrySize = kLayout.columnEntrySize;
// A number Access writes in the header and in every column entry.
constexpr uint32_t kTableNumber = 1625;
constexpr uint16_t kGeneralSortOrder = 0x0409;

// The length a column entry declares: the fixed size of the type, the
// bytes of a text or binary column, 1 for Yes/No (whose value lives in the
// null mask), 0 for memo and OLE.
uint16_t storedLength(const ColumnSchema& c) {
    switch (c.type) {
        case ColumnType::Boolean: return 1;
        case ColumnType::Text: return static_cast<uint16_t>(c.size * 2);
        case ColumnType::Binary: return c.size;
        default: return static_cast<uint16_t>(fixedTypeSize(c.type));
    }
}

bool isFixedType(ColumnType type) {
    return type != ColumnType::Text && type != ColumnType::Memo && type != ColumnType::Binary &&
           type != ColumnType::Ole;
}

}  // namespace

TableDefinition layoutTable(const TableSchema& schema, uint8_t tableType) {
    TableDefinition def;
    def.name = schema.name;
    def.tableType = tableType;
    uint16_t fixedOffset = 0;
    uint16_t varIndex = 0;
    for (const ColumnSchema& cs : schema.columns) {
        Column c;
        c.name = cs.name;
        c.type = cs.type;
        c.number = static_cast<uint16_t>(def.columns.size());
        c.length = storedLength(cs);
        c.sortOrder = kGeneralSortOrder;
        c.flags = column_flag::kNullable;
        if (tableType == kSystemTable) c.flags |= column_flag::kReplication;
        if (isFixedType(cs.type)) {
            c.flags |= column_flag::kFixedLength;
            c.fixedOffset = fixedOffset;
            c.varIndex = varIndex;  // Access repeats the next variable slot here
            if (cs.type != ColumnType::Boolean) fixedOffset = static_cast<uint16_t>(fixedOffset + c.length);
        } else {
            c.varIndex = varIndex++;
        }
        c.compressedUnicode = tableType == kUserTable &&
                              (cs.type == ColumnType::Text || cs.type == ColumnType::Memo);
        def.columns.push_back(c);
    }
    def.maxColumns = static_cast<uint16_t>(def.columns.size());
    def.varColumnCount = varIndex;
    return def;
}

std::vector<uint8_t> encodeTableDefinition(const TableDefinition& def,
                                           std::span<const LongValueMaps> longValueMaps) {
    std::vector<uint8_t> out(kColumnsOffset + kColumnEntrySize * def.columns.size(), 0);
    std::span<uint8_t> b(out);
    b[0] = page_type::kTableDefinition;
    b[1] = 0x01;
    put32(b, kTableNumberOffset, kTableNumber);
    put32(b, kRowCountOffset, def.rowCount);
    put32(b, kAutoNumberOffset, def.autoNumber);
    b[kAutoNumberFlagOffset] = 0x01;
    b[kTableTypeOffset] = def.tableType;
    put16(b, kMaxColumnsOffset, def.maxColumns);
    put16(b, kVarColumnsOffset, def.varColumnCount);
    put16(b, kColumnCountOffset, static_cast<uint16_t>(def.columns.size()));
    put32(b, kIndexCountOffset, 0);
    put32(b, kRealIndexCountOffset, 0);
    put32(b, kUsageMapOffset, def.usageMap);
    put32(b, kFreeMapOffset, def.freeMap);
    for (size_t i = 0; i < def.columns.size(); ++i) {
        const Column& c = def.columns[i];
        size_t at = kColumnsOffset + kColumnEntrySize * i;
        b[at] = static_cast<uint8_t>(c.type);
        put32(b, at + 1, kTableNumber);
        put16(b, at + 5, c.number);
        put16(b, at + 7, c.varIndex);
        put16(b, at + 9, c.number);
        put16(b, at + 11, c.sortOrder);
        b[at + 15] = c.flags;
        b[at + 16] = c.compressedUnicode ? kCompressedUnicodeFlag : 0;
        put16(b, at + 21, c.fixedOffset);
        put16(b, at + 23, c.length);
    }
    for (const Column& c : def.columns) {
        std::vector<uint8_t> name = encodeName(c.name);
        size_t at = out.size();
        out.resize(at + 2 + name.size());
        put16(out, at, static_cast<uint16_t>(name.size()));
        std::copy(name.begin(), name.end(), out.begin() + static_cast<std::ptrdiff_t>(at + 2));
    }
    for (const LongValueMaps& m : longValueMaps) {
        size_t at = out.size();
        out.resize(at + 10);
        put16(out, at, m.columnNumber);
        put32(out, at + 2, m.usedMap);
        put32(out, at + 6, m.freeMap);
    }
    size_t at = out.size();
    out.resize(at + 2);
    put16(out, at, 0xFFFF);
    put32(out, kLengthOffset, static_cast<uint32_t>(out.size()));
    return out;
}

uint32_t tableDefinitionPageCount(size_t streamLength, uint32_t pageSize) {
    if (streamLength <= pageSize) return 1;
    size_t rest = streamLength - pageSize;
    return static_cast<uint32_t>(1 + (rest + (pageSize - kPageHeader) - 1) / (pageSize - kPageHeader));
}

std::vector<std::vector<uint8_t>> tableDefinitionPages(const std::vector<uint8_t>& stream,
                                                       std::span<const uint32_t> pageNumbers,
                                                       uint32_t pageSize) {
    std::vector<std::vector<uint8_t>> pages;
    size_t taken = 0;
    for (size_t i = 0; i < pageNumbers.size(); ++i) {
        std::vector<uint8_t> page(pageSize, 0);
        size_t from = i == 0 ? 0 : kPageHeader;
        size_t n = std::min<size_t>(stream.size() - taken, pageSize - from);
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(taken), n,
                    page.begin() + static_cast<std::ptrdiff_t>(from));
        taken += n;
        page[0] = page_type::kTableDefinition;
        page[1] = 0x01;
        auto used = static_cast<uint32_t>(from + n);
        put16(page, 2, static_cast<uint16_t>(pageSize > used + kPageHeader ? pageSize - used - kPageHeader : 0));
        put32(page, 4, i + 1 < pageNumbers.size() ? pageNumbers[i + 1] : 0);
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace jet::wr
