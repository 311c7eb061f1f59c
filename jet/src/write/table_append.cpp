/*
 * Appends records to one table through a PageAccess. TableAppender first numbers Null AutoNumber
 * columns, then packs the record with RowPacker, which calls back into the appender's storeSingle
 * and storeChain for long values that leave the row. It then adds the row to a data page, found
 * once through the table's free map, or to a fresh one. The counters appended_ and autoNumber_ and
 * each column's long-value page carry over between appends. finish() runs after the last append to
 * write the row count and counter and to mark every page allocated since construction as in use in
 * the file's free-page map.
 */
#include "write/table_append.h"

#include <algorithm>
#include <string>

#include "read/data_page.h"
#include "jet/error.h"
#include "jet/format.h"
#include "write/data_page.h"
#include "write/usage_map.h"

namespace jet::wr {

namespace {

// At finish, the current data page and each current long-value page keep their free-map bit only
// with at least this many bytes of room for a row.
constexpr uint32_t kFreeRoomWorthListing = 64;
constexpr uint32_t kLargestAutoNumber = 2147483647;  // an AutoNumber is a Long

// The definition's bytes as one stream across its pages.
std::vector<uint8_t> definitionStream(PageAccess& pages, const TableDefinition& def) {
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < def.pages.size(); ++i) {
        Page page = pages.read(def.pages[i]);
        std::span<const uint8_t> bytes = page.bytes();
        // The first page is taken whole and each later page loses its continuation header, so
        // offsets such as longValueMapsOffset count into the joined stream; the min keeps a page
        // shorter than the header from overrunning.
        size_t from = std::min<size_t>(i == 0 ? 0 : kTdefContinuationHeader, bytes.size());
        stream.insert(stream.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end());
    }
    return stream;
}

}  // namespace

void refuseUnwritableTable(const TableDefinition& def) {
    if (def.tableType == table_type::kSystem) {
        throw UsageError("table " + def.name + " is a system table; it is not changed");
    }
}

// Reads fixed-size records from longValueMapsOffset until the end marker, a record cut off by the
// end of the stream, or fewer than two bytes left; a table with no definition pages gives an empty
// list.
std::vector<LongValueMaps> readLongValueMaps(PageAccess& pages, const TableDefinition& def) {
    std::vector<LongValueMaps> maps;
    if (def.pages.empty()) return maps;
    std::vector<uint8_t> bytes = definitionStream(pages, def);
    ByteView stream(bytes, ViewLabel::numbered("table definition on page ", def.firstPage));
    size_t at = def.longValueMapsOffset;
    while (at + 2 <= stream.size()) {
        uint16_t number = stream.u16(at);
        if (number == long_value_maps::kEnd || at + long_value_maps::kRecordSize > stream.size()) break;
        maps.push_back({number, stream.u32(at + long_value_maps::kUsedMapOffset),
                        stream.u32(at + long_value_maps::kFreeMapOffset)});
        at += long_value_maps::kRecordSize;
    }
    return maps;
}

bool worthListingAsFree(const Page& page, const FormatLayout& layout) {
    return roomForRow(page, layout) >= kFreeRoomWorthListing;
}

// firstNewPage_ is the page count at construction, so finish() knows which pages this appender
// allocated.
TableAppender::TableAppender(PageAccess& pages, const TableDefinition& definition,
                             std::vector<LongValueMaps> longValueMaps)
    : pages_(pages),
      def_(definition),
      longValueMaps_(std::move(longValueMaps)),
      firstNewPage_(pages.pageCount()),
      packer_(definition, pages.layout()) {
    // The definition page holds the current number (the definition read
    // earlier may be older than the last append).
    autoNumber_ = pages.read(definition.firstPage).view().u32(pages.layout().tdefAutoNumberOffset);
}

// Null when no maps are listed for the column; its long-value pages then get no map bits.
const LongValueMaps* TableAppender::mapsOf(const Column& column) const {
    for (const LongValueMaps& m : longValueMaps_) {
        if (m.columnNumber == column.number) return &m;
    }
    return nullptr;
}

void TableAppender::assignAutoNumbers(std::span<Value> values) {
    for (size_t i = 0; i < def_.columns.size() && i < values.size(); ++i) {
        const Column& c = def_.columns[i];
        if (!c.isAutoNumber() || c.type != ColumnType::Long) continue;
        if (values[i].isNull()) {
            // A Long holds no larger number; Access refuses the record there too.
            if (autoNumber_ >= kLargestAutoNumber) {
                throw UsageError("column " + c.name + ": the AutoNumber has reached its largest value, " +
                                 std::to_string(kLargestAutoNumber));
            }
            values[i] = Value::longInteger(static_cast<int32_t>(++autoNumber_));
        } else if (values[i].asLong() > 0 && static_cast<uint32_t>(values[i].asLong()) > autoNumber_) {
            autoNumber_ = static_cast<uint32_t>(values[i].asLong());
        }
    }
}

bool TableAppender::isOwnDataPage(uint32_t number) {
    // Checked before reading, as a page number taken from a map may lie past the end of the file.
    if (number >= pages_.pageCount()) return false;
    Page page = pages_.read(number);
    return page.type() == page_type::kData && DataPage(page, pages_.layout()).owner() == def_.firstPage &&
           usageMapHas(pages_, def_.usageMap, number);
}

uint32_t TableAppender::findPageWithRoom() {
    // The preferred page must also be in the free map; room is not checked here, since a full page
    // makes addRow fail in append, which then starts a new page.
    if (preferred_ != 0 && preferred_ < pages_.pageCount() && usageMapHas(pages_, def_.freeMap, preferred_) &&
        isOwnDataPage(preferred_)) {
        return preferred_;
    }
    std::vector<uint32_t> listed = usageMapPages(pages_, def_.freeMap);
    // Tries the free map's highest page first; 0 means no page qualifies.
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        if (isOwnDataPage(*it)) return *it;
    }
    return 0;
}

uint32_t TableAppender::newDataPage() {
    uint32_t page = pages_.allocate();
    initDataPage(pages_.modify(page), pages_.layout(), def_.firstPage);
    setUsageMapBit(pages_, def_.usageMap, page, true);
    setUsageMapBit(pages_, def_.freeMap, page, true);
    return page;
}

// A long-value map pointer 0 is no map: Access writes it for a column
// whose map has never held a page.
void TableAppender::setMapBitIfAny(uint32_t mapPointer, uint32_t page, bool on) {
    if (mapPointer != 0) setUsageMapBit(pages_, mapPointer, page, on);
}

uint32_t TableAppender::newLongValuePage(const Column& column) {
    uint32_t page = pages_.allocate();
    // Long-value pages get no bit in the table's own usage map, only in the column's maps.
    initLongValuePage(pages_.modify(page), pages_.layout());
    if (const LongValueMaps* maps = mapsOf(column)) {
        setMapBitIfAny(maps->usedMap, page, true);
        setMapBitIfAny(maps->freeMap, page, true);
    }
    return page;
}

RowLocation TableAppender::append(std::span<Value> values) {
    // AutoNumbers come first so the packed row carries them; packing precedes the page choice
    // because it may allocate long-value pages through this appender.
    assignAutoNumbers(values);
    std::span<const uint8_t> row = packer_.pack(values, *this);
    // The free map is searched only for the first record; later records go to the current page
    // until it refuses one.
    if (!searched_) {
        currentPage_ = findPageWithRoom();
        searched_ = true;
    }
    std::optional<uint16_t> slot;
    if (currentPage_ != 0) slot = addRow(pages_.modify(currentPage_), pages_.layout(), row);
    if (!slot) {
        // A data page that refused the row leaves the free map before a new page becomes current.
        if (currentPage_ != 0) setUsageMapBit(pages_, def_.freeMap, currentPage_, false);
        currentPage_ = newDataPage();
        slot = addRow(pages_.modify(currentPage_), pages_.layout(), row);
        if (!slot) throw UsageError("table " + def_.name + ": a row does not fit an empty page");
    }
    ++appended_;
    return RowLocation{currentPage_, *slot};
}

uint32_t TableAppender::storeSingle(const Column& column, std::span<const uint8_t> data) {
    // operator[] inserts 0 on a column's first long value, which forces a new page; later values
    // of that column share the page until one does not fit.
    uint32_t& page = longValuePages_[column.number];
    std::optional<uint16_t> slot;
    if (page != 0) slot = addRow(pages_.modify(page), pages_.layout(), data);
    if (!slot) {
        page = newLongValuePage(column);
        slot = addRow(pages_.modify(page), pages_.layout(), data);
        if (!slot) throw UsageError("column " + column.name + ": a long value does not fit a page");
    }
    return rowPointer(page, *slot);
}

uint32_t TableAppender::storeChain(const Column& column, std::span<const uint8_t> data) {
    // Each chain row starts with a 4-byte pointer to the next, so a chunk is the longest row minus
    // 4: with a longest row of 4000 bytes, 10000 bytes make rows of 3996, 3996 and 2008.
    const uint32_t chunk = maxRowLength(pages_.layout()) - 4;
    size_t count = (data.size() + chunk - 1) / chunk;
    std::vector<uint32_t> chainPages;
    // All pages are allocated first so each row can point at slot 0 of the next page, the slot a
    // row takes on an empty page; the last row points to 0.
    for (size_t i = 0; i < count; ++i) chainPages.push_back(newLongValuePage(column));
    for (size_t i = 0; i < count; ++i) {
        size_t from = i * chunk;
        size_t n = std::min<size_t>(chunk, data.size() - from);
        std::vector<uint8_t> row(4 + n);
        MutableByteView bytes(row, "long value row");
        bytes.setU32(0, i + 1 < count ? rowPointer(chainPages[i + 1], 0) : 0);
        bytes.write(4, data.subspan(from, n));
        if (!addRow(pages_.modify(chainPages[i]), pages_.layout(), row)) {
            throw UsageError("column " + column.name + ": a long value row does not fit a page");
        }
    }
    // The last chain page becomes the column's page for later single values, which may use its
    // leftover room.
    longValuePages_[column.number] = chainPages.back();
    return rowPointer(chainPages.front(), 0);
}

void TableAppender::finish() {
    if (currentPage_ != 0 && !worthListingAsFree(pages_.read(currentPage_), pages_.layout())) {
        setUsageMapBit(pages_, def_.freeMap, currentPage_, false);
    }
    for (const auto& [number, page] : longValuePages_) {
        for (const LongValueMaps& m : longValueMaps_) {
            if (m.columnNumber == number && !worthListingAsFree(pages_.read(page), pages_.layout())) {
                setMapBitIfAny(m.freeMap, page, false);
            }
        }
    }
    MutablePage tdef = pages_.modify(def_.firstPage);
    const FormatLayout& layout = pages_.layout();
    // The appended count is added to what the definition holds now, and the counter is written
    // only when it rose, so a higher stored value is never lowered.
    tdef.bytes().setU32(layout.tdefRowCountOffset, tdef.view().u32(layout.tdefRowCountOffset) + appended_);
    if (autoNumber_ > tdef.view().u32(layout.tdefAutoNumberOffset)) {
        tdef.bytes().setU32(layout.tdefAutoNumberOffset, autoNumber_);
    }
    markPagesInUse(pages_, firstNewPage_, pages_.pageCount());
}

}  // namespace jet::wr
