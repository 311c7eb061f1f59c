#include "jet/write_table_append.h"

#include <algorithm>
#include <string>

#include "jet/error.h"
#include "jet/format.h"
#include "jet/write_bytes.h"
#include "jet/write_data_page.h"
#include "jet/write_usage_map.h"

namespace jet::wr {

namespace {

const FormatLayout& kLayout = layoutFor(JetVersion::Jet4);
const uint32_t kTdefRowCountOffset = kLayout.tdefRowCountOffset;
const uint32_t kTdefAutoNumberOffset = kLayout.tdefAutoNumberOffset;
const uint32_t kTdefColumnsOffset = kLayout.tdefBlockEnd;
const uint32_t kRealIndexEntrySize = kLayout.realIndexEntrySize;
const uint32_t kColumnEntrySize = kLayout.columnEntrySize;
constexpr uint32_t kTdefPageHeader = 8;  // continuation pages repeat the page header
constexpr uint32_t kFreeRoomWorthListing = 64;

// The definition's bytes as one stream across its pages.
std::vector<uint8_t> definitionStream(PageAccess& pages, const TableDefinition& def) {
    std::vector<uint8_t> stream;
    for (size_t i = 0; i < def.pages.size(); ++i) {
        std::span<const uint8_t> page = pages.read(def.pages[i]);
        size_t from = i == 0 ? 0 : kTdefPageHeader;
        stream.insert(stream.end(), page.begin() + static_cast<std::ptrdiff_t>(from), page.end());
    }
    return stream;
}

}  // namespace

void refuseIndexedTable(const TableDefinition& def) {
    if (def.realIndexCount > 0 || def.indexCount > 0) {
        throw FormatError("table " + def.name + " has " +
                          std::to_string(std::max(def.indexCount, def.realIndexCount)) +
                          " index(es), which this engine does not keep up to date; it is not changed");
    }
}

void refuseUnwritableTable(const TableDefinition& def) {
    if (def.tableType == kSystemTable) {
        throw FormatError("table " + def.name + " is a system table; it is not changed");
    }
    refuseIndexedTable(def);
}

std::vector<LongValueMaps> readLongValueMaps(PageAccess& pages, const TableDefinition& def) {
    std::vector<LongValueMaps> maps;
    if (def.realIndexCount > 0 || def.indexCount > 0 || def.pages.empty()) return maps;
    std::vector<uint8_t> stream = definitionStream(pages, def);
    size_t at = kTdefColumnsOffset + kRealIndexEntrySize * def.realIndexCount +
                kColumnEntrySize * def.columns.size();
    for (size_t i = 0; i < def.columns.size(); ++i) {
        if (at + 2 > stream.size()) return {};
        at += 2 + get16(stream, at);
    }
    while (at + 2 <= stream.size()) {
        uint16_t number = get16(stream, at);
        if (number == 0xFFFF || at + 10 > stream.size()) break;
        maps.push_back({number, get32(stream, at + 2), get32(stream, at + 6)});
        at += 10;
    }
    return maps;
}

bool worthListingAsFree(std::span<const uint8_t> page) {
    return roomForRow(page) >= kFreeRoomWorthListing;
}

TableAppender::TableAppender(PageAccess& pages, const TableDefinition& definition,
                             std::vector<LongValueMaps> longValueMaps)
    : pages_(pages),
      def_(definition),
      longValueMaps_(std::move(longValueMaps)),
      firstNewPage_(pages.pageCount()),
      packer_(definition, pages.pageSize()) {
    refuseIndexedTable(definition);
    // The definition page holds the current number (the definition read
    // earlier may be older than the last append).
    autoNumber_ = get32(pages.read(definition.firstPage), kTdefAutoNumberOffset);
}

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
            values[i] = Value::longInteger(static_cast<int32_t>(++autoNumber_));
        } else if (values[i].asLong() > 0 && static_cast<uint32_t>(values[i].asLong()) > autoNumber_) {
            autoNumber_ = static_cast<uint32_t>(values[i].asLong());
        }
    }
}

uint32_t TableAppender::findPageWithRoom() {
    std::vector<uint32_t> listed = usageMapPages(pages_, def_.freeMap);
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        if (*it >= pages_.pageCount()) continue;
        std::span<const uint8_t> page = pages_.read(*it);
        if (page[0] == page_type::kData && pageOwner(page) == def_.firstPage &&
            usageMapHas(pages_, def_.usageMap, *it)) {
            return *it;
        }
    }
    return 0;
}

uint32_t TableAppender::newDataPage() {
    uint32_t page = pages_.allocate();
    initDataPage(pages_.modify(page), def_.firstPage);
    setUsageMapBit(pages_, def_.usageMap, page, true);
    setUsageMapBit(pages_, def_.freeMap, page, true);
    return page;
}

uint32_t TableAppender::newLongValuePage(const Column& column) {
    uint32_t page = pages_.allocate();
    initLongValuePage(pages_.modify(page));
    if (const LongValueMaps* maps = mapsOf(column)) {
        setUsageMapBit(pages_, maps->usedMap, page, true);
        setUsageMapBit(pages_, maps->freeMap, page, true);
    }
    return page;
}

RowLocation TableAppender::append(std::span<Value> values) {
    assignAutoNumbers(values);
    std::span<const uint8_t> row = packer_.pack(values, *this);
    if (!searched_) {
        currentPage_ = findPageWithRoom();
        searched_ = true;
    }
    std::optional<uint16_t> slot;
    if (currentPage_ != 0) slot = addRow(pages_.modify(currentPage_), row);
    if (!slot) {
        if (currentPage_ != 0) setUsageMapBit(pages_, def_.freeMap, currentPage_, false);
        currentPage_ = newDataPage();
        slot = addRow(pages_.modify(currentPage_), row);
        if (!slot) throw FormatError("table " + def_.name + ": a row does not fit an empty page");
    }
    ++appended_;
    return RowLocation{currentPage_, *slot};
}

uint32_t TableAppender::storeSingle(const Column& column, std::span<const uint8_t> data) {
    uint32_t& page = longValuePages_[column.number];
    std::optional<uint16_t> slot;
    if (page != 0) slot = addRow(pages_.modify(page), data);
    if (!slot) {
        page = newLongValuePage(column);
        slot = addRow(pages_.modify(page), data);
        if (!slot) throw FormatError("column " + column.name + ": a long value does not fit a page");
    }
    return rowPointer(page, *slot);
}

uint32_t TableAppender::storeChain(const Column& column, std::span<const uint8_t> data) {
    const uint32_t chunk = maxRowLength(pages_.pageSize()) - 4;
    size_t count = (data.size() + chunk - 1) / chunk;
    std::vector<uint32_t> chainPages;
    for (size_t i = 0; i < count; ++i) chainPages.push_back(newLongValuePage(column));
    for (size_t i = 0; i < count; ++i) {
        size_t from = i * chunk;
        size_t n = std::min<size_t>(chunk, data.size() - from);
        std::vector<uint8_t> row(4 + n);
        put32(row, 0, i + 1 < count ? rowPointer(chainPages[i + 1], 0) : 0);
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(from), n, row.begin() + 4);
        addRow(pages_.modify(chainPages[i]), row);
    }
    longValuePages_[column.number] = chainPages.back();
    return rowPointer(chainPages.front(), 0);
}

void TableAppender::finish() {
    if (currentPage_ != 0 && !worthListingAsFree(pages_.read(currentPage_))) {
        setUsageMapBit(pages_, def_.freeMap, currentPage_, false);
    }
    for (const auto& [number, page] : longValuePages_) {
        for (const LongValueMaps& m : longValueMaps_) {
            if (m.columnNumber == number && !worthListingAsFree(pages_.read(page))) {
                setUsageMapBit(pages_, m.freeMap, page, false);
            }
        }
    }
    std::span<uint8_t> tdef = pages_.modify(def_.firstPage);
    put32(tdef, kTdefRowCountOffset, get32(tdef, kTdefRowCountOffset) + appended_);
    if (autoNumber_ > get32(tdef, kTdefAutoNumberOffset)) put32(tdef, kTdefAutoNumberOffset, autoNumber_);
    markPagesInUse(pages_, firstNewPage_, pages_.pageCount());
}

}  // namespace jet::wr
