/*
 * Checks a database file's structure beyond what reading needs, raising FormatError with a message
 * that names the page, row or table at fault. checkWholePages and checkFreePageMapLength test the
 * file as a whole. checkDefinition runs the definition checks in turn: table type, columns, Jet 4
 * header and chain, real and logical indexes, long value maps, then usage maps.
 * checkDataPageClaims tests that a usage map lists only the table's own data pages. DataPageCheck
 * goes over a data page's header and slots, decodes each stored row, and collects moved-row
 * pointers and the largest positive AutoNumber as it goes.
 */
#include "read/structure_check.h"

#include <algorithm>
#include <set>
#include <string>

#include "read/data_page.h"
#include "read/page_file.h"
#include "read/row_decoder.h"
#include "read/usage_map.h"

namespace jet {

namespace {

std::string n(uint64_t value) { return std::to_string(value); }

// 0x80 is set on the indexes of most of Access's tables; its meaning is not known.
constexpr uint8_t kKnownIndexFlags = index_flag::kUnique | index_flag::kIgnoreNulls | index_flag::kRequired | 0x80;
// Type codes past the engine's (0x0D, 0x0E, 0x11, 0x12) appear in Access's
// own tables; a code outside this range is no column type at all.
constexpr uint8_t kLastTypeCode = 0x12;
constexpr uint16_t kUnknownSlotBit = 0x2000;
constexpr uint32_t kFreePageMapPage = 1;
constexpr size_t kInlineMapHeader = 5;  // kind, first page

// Raises a definition fault with the table's first page in front. Because a call is noreturn, code
// after it may assume the faulted condition did not hold.
class DefinitionFault {
public:
    explicit DefinitionFault(const TableDefinition& table) : table_(table) {}
    [[noreturn]] void operator()(const std::string& cause) const {
        throw FormatError("table definition at page " + n(table_.firstPage) + ": " + cause);
    }

private:
    const TableDefinition& table_;
};

std::string columnText(const Column& column) { return "column '" + column.name + "'"; }

bool isLongValueType(ColumnType type) { return type == ColumnType::Memo || type == ColumnType::Ole; }

// Each check raises at its first fault, so at most one fault is reported per table.
void checkColumns(const TableDefinition& table, const FormatLayout& layout, const DefinitionFault& fault) {
    if (table.columns.empty()) fault("it has no column");
    if (table.columns.size() > table.maxColumns) {
        fault(n(table.columns.size()) + " columns, more than the " + n(table.maxColumns) + " a row may hold");
    }
    if (table.varColumnCount > table.maxColumns) {
        fault(n(table.varColumnCount) + " variable-length columns, more than the " + n(table.maxColumns) +
              " a row may hold");
    }
    const uint32_t maxText = layout.version == JetVersion::Jet4 ? 510 : 255;
    std::set<uint16_t> varIndexes;
    std::vector<std::pair<uint32_t, uint32_t>> fixedAreas;  // start, end
    for (const Column& column : table.columns) {
        const auto code = static_cast<uint8_t>(column.type);
        if (column.name.empty()) fault("a column has no name");
        if (code == 0 || code > kLastTypeCode) fault(columnText(column) + " has the unknown type " + n(code));
        if (column.number >= table.maxColumns) {
            fault(columnText(column) + " has number " + n(column.number) + ", past the " + n(table.maxColumns) +
                  " a row may hold");
        }
        // Codes within range that the engine does not know pass here but skip the type checks
        // below. No fixed area or variable entry is recorded for them.
        if (!isKnownColumnType(code)) continue;
        const size_t size = fixedTypeSize(column.type);
        if (column.isFixedLength() && isLongValueType(column.type)) {
            fault(columnText(column) + " of type " + std::string(columnTypeName(column.type)) +
                  " is marked fixed-length");
        }
        // Every type with a size of its own must declare exactly that length; types without a
        // fixed size skip this test.
        if (size > 0 && column.length != size) {
            fault(columnText(column) + " of type " + std::string(columnTypeName(column.type)) + " has length " +
                  n(column.length) + " instead of " + n(size));
        }
        if (column.type == ColumnType::Text && (column.length == 0 || column.length > maxText)) {
            fault(columnText(column) + " of type Text has length " + n(column.length) + " (1 to " + n(maxText) + ")");
        }
        if (column.isFixedLength()) {
            // Only fixed columns of a sized type get an area, so fixed columns of other types are
            // not tested for overlap.
            if (size > 0) fixedAreas.emplace_back(column.fixedOffset, column.fixedOffset + size);
        } else if (column.varIndex >= table.varColumnCount) {
            // Deleted columns keep their entries: the count may be larger.
            fault(columnText(column) + " has variable-length entry " + n(column.varIndex) + " of " +
                  n(table.varColumnCount));
        } else if (!varIndexes.insert(column.varIndex).second) {
            // A variable entry may serve only one column; the set catches the second column that
            // claims it.
            fault(columnText(column) + " shares variable-length entry " + n(column.varIndex) + " with another column");
        }
    }
    // Sorted by start, any overlap shows up between neighbours. [0, 4) and [2, 10) fault at offset
    // 2 because 2 is below the previous end 4, while areas that only touch, such as [0, 4) and [4,
    // 8), pass.
    std::sort(fixedAreas.begin(), fixedAreas.end());
    for (size_t i = 1; i < fixedAreas.size(); ++i) {
        if (fixedAreas[i].first < fixedAreas[i - 1].second) {
            fault("fixed-length columns overlap at offset " + n(fixedAreas[i].first) + " of the row");
        }
    }
    for (size_t i = 0; i < table.columns.size(); ++i) {
        for (size_t j = i + 1; j < table.columns.size(); ++j) {
            // Names are compared without case, and every pair is tried, so the cost grows with the
            // square of the column count.
            if (equalsIgnoringCase(table.columns[i].name, table.columns[j].name)) {
                fault("two columns are named '" + table.columns[j].name + "'");
            }
        }
    }
}

void checkRealIndexes(PageFile& file, const FormatLayout& layout, const TableDefinition& table,
                      const DefinitionFault& fault) {
    for (const RealIndex& index : table.realIndexes) {
        const std::string name = "real index " + n(index.number);
        // Any bit outside kKnownIndexFlags is a fault.
        if ((index.flags & ~kKnownIndexFlags) != 0) fault(name + " has the unknown flags " + n(index.flags));
        // The bound is checked before reading the page, so this message is raised rather than the
        // read's own past-the-end error.
        if (index.firstPage >= file.pageCount()) {
            fault(name + " starts on page " + n(index.firstPage) + ", past the end of the file (" +
                  n(file.pageCount()) + " pages)");
        }
        const uint8_t type = file.page(index.firstPage).type();
        if (type != page_type::kIndexNode && type != page_type::kIndexLeaf) {
            fault(name + " starts on page " + n(index.firstPage) + ", which is not an index page (type " + n(type) +
                  ")");
        }
        for (const IndexColumn& column : index.columns) {
            const Column* indexed = table.columnByNumber(column.columnNumber);
            // Column numbers the table does not have give null from columnByNumber and are not
            // faulted here.
            if (indexed != nullptr && isLongValueType(indexed->type)) {
                fault(name + " names " + columnText(*indexed) + " of type " +
                      std::string(columnTypeName(indexed->type)) + ", which cannot be indexed");
            }
        }
        try {
            // Only whether the map can be read is tested; the pages it lists are not compared with
            // the index.
            readUsageMap(file, layout, index.usageMap);
        } catch (const FormatError& e) {
            fault(name + ": its usage map: " + e.what());
        }
    }
    // used marks each real index that some logical index points to; a real index left unmarked is
    // a fault below.
    std::vector<bool> used(table.realIndexes.size(), false);
    std::set<uint32_t> numbers;
    for (const LogicalIndex& index : table.indexes) {
        if (index.name.empty()) fault("an index has no name");
        // Numbers of deleted indexes are not given again: they may pass the count.
        if (!numbers.insert(index.number).second) {
            fault("index '" + index.name + "' has number " + n(index.number) + ", as another index has");
        }
        used[index.realIndex] = true;
        // Only that the related table's page lies inside the file is tested; the page's content is
        // not.
        if (index.kind == IndexKind::ForeignKey && index.relatedTable >= file.pageCount()) {
            fault("index '" + index.name + "' refers to the table on page " + n(index.relatedTable) +
                  ", past the end of the file");
        }
    }
    for (size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) fault("real index " + n(i) + " belongs to no index");
    }
    for (size_t i = 0; i < table.indexes.size(); ++i) {
        for (size_t j = i + 1; j < table.indexes.size(); ++j) {
            if (equalsIgnoringCase(table.indexes[i].name, table.indexes[j].name)) {
                fault("two indexes are named '" + table.indexes[j].name + "'");
            }
        }
    }
}

// The definition's bytes as one stream (continuation headers left out).
std::vector<uint8_t> definitionStream(PageFile& file, const TableDefinition& table) {
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < table.pages.size(); ++i) {
        Page page = file.page(table.pages[i]);
        std::span<const uint8_t> bytes = page.bytes();
        // Pages after the first lose their continuation header, while the first page stays whole.
        // Offsets counted from the first page's start, such as longValueMapsOffset, therefore
        // index the stream directly. min keeps a page shorter than the header from giving an
        // inverted range.
        size_t from = std::min<size_t>(i == 0 ? 0 : kTdefContinuationHeader, bytes.size());
        stream.insert(stream.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end());
    }
    return stream;
}

// Jet 4 lists the usage maps of every memo and OLE column after the index
// names, each column once, ending with an end mark.
void checkLongValueMaps(PageFile& file, const FormatLayout& layout, const TableDefinition& table,
                        const DefinitionFault& fault) {
    if (layout.version != JetVersion::Jet4) return;
    std::vector<uint8_t> bytes = definitionStream(file, table);
    ByteView stream(bytes, "long value maps");
    std::set<uint16_t> listed;
    size_t at = table.longValueMapsOffset;
    // The end mark needs only its 2 bytes, while a record needs its full kRecordSize. Running out
    // of bytes first is a fault, so the loop always ends.
    while (true) {
        if (at + 2 > stream.size()) fault("the list of long value maps has no end mark");
        const uint16_t number = stream.u16(at);
        if (number == long_value_maps::kEnd) break;
        if (at + long_value_maps::kRecordSize > stream.size()) fault("the list of long value maps runs past its end");
        const Column* column = table.columnByNumber(number);
        if (column == nullptr || !isLongValueType(column->type)) {
            fault("long value maps listed for column number " + n(number) + ", which is no memo or OLE column");
        }
        // column is not null here, because the fault above is noreturn.
        if (!listed.insert(number).second) fault(columnText(*column) + " has its long value maps listed twice");
        for (uint32_t offset : {long_value_maps::kUsedMapOffset, long_value_maps::kFreeMapOffset}) {
            const uint32_t pointer = stream.u32(at + offset);
            if (pointer == 0) continue;  // no map yet
            try {
                readUsageMap(file, layout, pointer);
            } catch (const FormatError& e) {
                fault(columnText(*column) + ": its long value map: " + e.what());
            }
        }
        at += long_value_maps::kRecordSize;
    }
}

// Jet 4: a definition longer than a page fills every page of its chain
// but the last (each gives 0 free bytes) and ends on the last, which gives
// the bytes its length leaves free.
void checkDefinitionChain(PageFile& file, const TableDefinition& table, uint32_t length,
                          const DefinitionFault& fault) {
    // Example with 4096-byte pages and the 8-byte header: perPage is 4088, and two pages hold 4096
    // + 4088 = 8184 bytes. A length of 5000 gives a total of 5008, which fits; the last page must
    // then give 8184 - 5008 = 3176 free bytes and the first page 0.
    const uint64_t pageSize = file.pageSize();
    const uint64_t perPage = pageSize - kTdefContinuationHeader;
    const uint64_t total = uint64_t{length} + kTdefContinuationHeader;
    const uint64_t capacity = pageSize + perPage * (table.pages.size() - 1);
    if (total > capacity) {
        fault("its length " + n(length) + " runs past its " + n(table.pages.size()) + " pages (" + n(capacity) +
              " bytes with an 8-byte header)");
    }
    // A total that fits in one page fewer means the chain has a page too many. With two pages, a
    // length of 4000 (total 4008, not above 4096) is a fault.
    if (total <= capacity - perPage) {
        fault("its length " + n(length) + " ends before the last of its " + n(table.pages.size()) + " pages");
    }
    for (size_t i = 0; i < table.pages.size(); ++i) {
        const uint64_t expected = i + 1 == table.pages.size() ? capacity - total : 0;
        const uint32_t free = file.page(table.pages[i]).view().u16(tdef4::kFreeSpaceOffset);
        if (free != expected) {
            fault("page " + n(table.pages[i]) + " of its chain gives " + n(free) + " free bytes, its length leaves " +
                  n(expected));
        }
    }
}

// Jet 4: the length of a one-page definition (its bytes after the 8-byte
// page header) and the page's free bytes add up to the page; every column
// entry repeats the table number of the header.
void checkJet4Header(PageFile& file, const FormatLayout& layout, const TableDefinition& table,
                     const DefinitionFault& fault) {
    if (layout.version != JetVersion::Jet4) return;
    Page page = file.page(table.firstPage);
    const ByteView& view = page.view();
    const uint32_t tableNumber = view.u32(tdef4::kTableNumberOffset);
    // Column entries follow the fixed block and one entry per real index. Entries not on the first
    // page are skipped, since view covers only that page.
    const size_t columnsAt = layout.tdefBlockEnd + size_t{table.realIndexCount} * layout.realIndexEntrySize;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const size_t at = columnsAt + i * layout.columnEntrySize + tdef4::kColumnTableNumberOffset;
        if (at + 4 > view.size()) break;  // on a later page of the chain
        if (view.u32(at) != tableNumber) {
            fault("column entry " + n(i) + " holds table number " + n(view.u32(at)) + ", the header " +
                  n(tableNumber));
        }
    }
    const uint32_t length = view.u32(layout.tdefLengthOffset);
    if (table.pages.size() != 1) {
        checkDefinitionChain(file, table, length, fault);
        return;
    }
    const uint32_t free = view.u16(tdef4::kFreeSpaceOffset);
    // For a single page, length plus header plus free bytes must equal the page size exactly.
    if (uint64_t{length} + kTdefContinuationHeader + free != view.size()) {
        fault("its length " + n(length) + " and free space " + n(free) + " do not add up to the page (" +
              n(view.size()) + " bytes with an 8-byte header)");
    }
    // The parsed columns and indexes must end within the definition's length, counted from the
    // start of the page.
    if (table.longValueMapsOffset > uint64_t{length} + kTdefContinuationHeader) {
        fault("its columns and indexes run to offset " + n(table.longValueMapsOffset) + ", past its length " +
              n(length));
    }
}

// The page mark, and the free space the header gives: the gap between the
// slot table and the lowest row.
void checkDataPageHeader(const DataPage& page, const FormatLayout& layout) {
    const ByteView& view = page.page().view();
    if (view.u8(1) != kPageMark) {
        throw FormatError("page " + n(page.number()) + ": its second byte is " + n(view.u8(1)) + ", not " +
                          n(kPageMark));
    }
    // Slot words are read raw here, and their kOffsetMask bits give each row's start; deleted
    // slots are included.
    std::span<const uint8_t> slots = view.bytes(page.slotOffset(0), size_t{page.slotCount()} * 2);
    // With no slots, lowest stays at the page's size, so the header must give every byte past the
    // slot table as free.
    size_t lowest = view.size();
    for (size_t i = 0; i < slots.size(); i += 2) {
        lowest = std::min<size_t>(lowest, (slots[i] | (slots[i + 1] << 8)) & row_slot::kOffsetMask);
    }
    const uint32_t free = view.u16(layout.dataFreeSpaceOffset);
    // A start below the slot table's end is left to the slot checks, which report it with the
    // row's own message.
    if (lowest >= page.slotTableEnd() && free != lowest - page.slotTableEnd()) {
        throw FormatError("page " + n(page.number()) + ": its header gives " + n(free) + " free bytes, its rows leave " +
                          n(lowest - page.slotTableEnd()));
    }
}

}  // namespace

void checkWholePages(const PageFile& file) {
    // Needs the page size to be set. A 10000-byte file with 4096-byte pages fails, reporting 1808
    // bytes in its last page.
    if (file.fileSize() % file.pageSize() != 0) {
        throw FormatError("cut short: " + n(file.fileSize()) + " bytes are not a whole number of pages of " +
                          n(file.pageSize()) + " bytes (the last one holds " +
                          n(file.fileSize() % file.pageSize()) + ")");
    }
}

void checkFreePageMapLength(PageFile& file, const FormatLayout& layout) {
    DataPage holder(file.page(kFreePageMapPage), layout);
    ByteView map = holder.row(0);
    const std::string where = "the map of free pages (page 1)";
    if (map.u8(0) != usage_map::kInline) {
        throw FormatError(where + " is of the unknown kind " + n(map.u8(0)));
    }
    // The inline map is a kind byte, then the page number its first bit stands for, then one bit
    // per page from there. A clear bit marks a page in use.
    const uint64_t first = map.u32(1);
    const uint64_t end = file.pageCount();
    // Only the bits of pages from the end on: those before it are pages the
    // file has.
    const size_t from = kInlineMapHeader + static_cast<size_t>(end > first ? (end - first) / 8 : 0);
    // Example: with first 0 and 100 pages, the scan starts at map byte 5 + 12 = 17, whose bits
    // cover pages 96 to 103; the number test skips 96 to 99. When the file ends before first,
    // every byte is scanned.
    for (size_t i = from; i < map.size(); ++i) {
        const uint8_t bits = map.u8(i);
        // A byte with all bits set lists no page in use.
        if (bits == 0xFF) continue;
        for (unsigned bit = 0; bit < 8; ++bit) {
            const uint64_t number = first + (i - kInlineMapHeader) * 8 + bit;
            if (number >= end && ((bits >> bit) & 1) == 0) {
                throw FormatError(where + " lists page " + n(number) + " in use, past the end of the file (" + n(end) +
                                  " pages): the file lost its end");
            }
        }
    }
}

void checkDataPageLayout(const DataPage& page, const FormatLayout& layout) {
    checkDataPageHeader(page, layout);
    const ByteView& view = page.page().view();
    // Every slot, deleted ones included, is tested for the unknown flag and for a row start inside
    // the page.
    for (uint16_t slot = 0; slot < page.slotCount(); ++slot) {
        const uint16_t word = page.slotWord(slot);
        if ((word & kUnknownSlotBit) != 0) {
            throw FormatError(ViewLabel::row(page.number(), slot).text() + ": its slot word " + n(word) +
                              " has the unknown flag 0x2000");
        }
        const uint32_t start = word & row_slot::kOffsetMask;
        if (start < page.slotTableEnd() || start > view.size()) page.rowBounds(slot);  // raises the reader's message
    }
}

void checkDefinition(PageFile& file, const FormatLayout& layout, const TableDefinition& table) {
    // The steps run in turn, and the first fault ends the check, so a table is reported by its
    // first failing step.
    const DefinitionFault fault(table);
    if (table.tableType != table_type::kUser && table.tableType != table_type::kSystem) {
        fault("unknown table type " + n(table.tableType));
    }
    checkColumns(table, layout, fault);
    checkJet4Header(file, layout, table, fault);
    checkRealIndexes(file, layout, table, fault);
    checkLongValueMaps(file, layout, table, fault);
    // The table's own usage map and free space map only need to be readable here.
    for (auto [pointer, name] : {std::pair{table.usageMap, "usage map"}, std::pair{table.freeMap, "free space map"}}) {
        try {
            readUsageMap(file, layout, pointer);
        } catch (const FormatError& e) {
            fault(std::string("its ") + name + ": " + e.what());
        }
    }
}

// Unlike checkLongValueMaps, this raises no fault. It stops at the end mark or when the next whole
// record does not fit, and it keeps pointers of 0 as they stand.
std::vector<LongValueMapPointers> readLongValueMapPointers(PageFile& file, const FormatLayout& layout,
                                                           const TableDefinition& table) {
    std::vector<LongValueMapPointers> maps;
    if (layout.version != JetVersion::Jet4) return maps;
    std::vector<uint8_t> bytes = definitionStream(file, table);
    ByteView stream(bytes, "long value maps");
    for (size_t at = table.longValueMapsOffset; at + long_value_maps::kRecordSize <= stream.size();
         at += long_value_maps::kRecordSize) {
        const uint16_t column = stream.u16(at);
        if (column == long_value_maps::kEnd) break;
        maps.push_back({column, stream.u32(at + long_value_maps::kUsedMapOffset),
                        stream.u32(at + long_value_maps::kFreeMapOffset)});
    }
    return maps;
}

void checkDataPageClaims(PageFile& file, const FormatLayout& layout, const TableDefinition& table,
                         uint32_t mapPointer, const char* mapName) {
    // Every page the map lists must be a data page owned by this table; the message names a long
    // value page as such.
    for (uint32_t number : readUsageMap(file, layout, mapPointer)) {
        Page page = file.page(number);
        if (page.type() != page_type::kData) {
            throw FormatError(std::string(mapName) + " claims page " + n(number) + ", which is not a data page (type " +
                              n(page.type()) + ")");
        }
        DataPage data(std::move(page), layout);
        if (data.owner() != table.firstPage) {
            throw FormatError(std::string(mapName) + " claims page " + n(number) +
                              (data.isLongValuePage() ? ", a long value page"
                                                      : ", a data page of the table on page " + n(data.owner())));
        }
    }
}

DataPageCheck::DataPageCheck(PageFile& file, const RowFormat& format, const TableDefinition& table)
    : file_(file), layout_(format.layout), codePage_(format.codePage), table_(table) {}

void DataPageCheck::checkHeader(const DataPage& page) { checkDataPageHeader(page, layout_); }

// Returns true only when the slot held a row that was decoded and checked; deleted slots and
// moved-row pointers give false.
bool DataPageCheck::checkSlot(const DataPage& page, uint16_t slot) {
    const uint16_t word = page.slotWord(slot);
    const ViewLabel label = ViewLabel::row(page.number(), slot);
    if ((word & kUnknownSlotBit) != 0) {
        throw FormatError(label.text() + ": its slot word " + n(word) + " has the unknown flag 0x2000");
    }
    const uint32_t start = word & row_slot::kOffsetMask;
    if (start < page.slotTableEnd() || start > page.page().view().size()) {
        page.rowBounds(slot);  // raises the reader's message
    }
    // flags keeps only the bits of kDeleted. All of them set is a deleted slot, and exactly
    // kLookupFlag is a pointer to the row's new place; any other combination is decoded as a row.
    const uint16_t flags = word & row_slot::kDeleted;
    if (flags == row_slot::kDeleted) return false;
    if (flags == row_slot::kLookupFlag) {
        checkMovedPointer(page, slot);
        return false;
    }
    checkRow(page.row(slot));
    return true;
}

// A slot that points at its row's new place: the place must be a row of a
// data page of the same table, marked as a moved row.
void DataPageCheck::checkMovedPointer(const DataPage& page, uint16_t slot) {
    const ByteView row = page.row(slot);
    // The row is read as a 4-byte pointer, which pointerPage and pointerSlot split into a page and
    // a slot.
    const uint32_t pointer = row.u32(0);
    const uint32_t targetPage = pointerPage(pointer);
    const uint16_t targetSlot = pointerSlot(pointer);
    const std::string moved = row.label() + ": moved row pointer to row " + n(targetSlot) + " of page " + n(targetPage);
    // Errors from reading the target, a page past the end included, get the pointer's description
    // in front.
    try {
        DataPage target(file_.page(targetPage), layout_);
        if (target.owner() != table_.firstPage) throw FormatError("that page is not a data page of the table");
        if ((target.slotWord(targetSlot) & row_slot::kDeleted) != row_slot::kMovedOrDeletedFlag) {
            throw FormatError("that row is not marked as moved");
        }
    } catch (const FormatError& e) {
        throw FormatError(moved + ": " + e.what());
    }
    // moved_ maps each target row to the slot that points at it; a second pointer to the same
    // target replaces the first.
    moved_[{targetPage, targetSlot}] = {page.number(), slot};
}

void DataPageCheck::checkRow(const ByteView& row) {
    // A row may hold fewer columns than the definition (columns added later) but no more than
    // maxColumns.
    const uint32_t columns = layout_.rowCountSize == 1 ? row.u8(0) : row.u16(0);
    if (columns > table_.maxColumns) {
        throw FormatError(row.label() + ": it holds " + n(columns) + " columns, the table at most " +
                          n(table_.maxColumns));
    }
    // Full decoding checks the framing and every field, long values included. values_ and scratch_
    // keep their storage from row to row.
    decodeRowInto(file_, RowFormat{layout_, codePage_}, table_, row, values_, scratch_);
    for (size_t i = 0; i < table_.columns.size(); ++i) {
        const Column& column = table_.columns[i];
        // Only Long AutoNumber columns with a positive value count toward largestAutoNumber_;
        // nulls and zero or negative values leave it unchanged.
        if (column.isAutoNumber() && column.type == ColumnType::Long && !values_[i].isNull() &&
            values_[i].asLong() > 0) {
            largestAutoNumber_ = std::max(largestAutoNumber_, static_cast<uint32_t>(values_[i].asLong()));
        }
    }
}

}  // namespace jet
