#include "jet/write_row_delete.h"

#include <algorithm>
#include <optional>
#include <vector>
#include <string>

#include "jet/error.h"
#include "jet/format.h"
#include "jet/write_bytes.h"
#include "jet/write_data_page.h"
#include "jet/write_table_append.h"
#include "jet/write_usage_map.h"

namespace jet::wr {

namespace {

const uint32_t kTdefRowCountOffset = layoutFor(JetVersion::Jet4).tdefRowCountOffset;

std::string where(const TableDefinition& def, RowLocation at) {
    return "table " + def.name + ": row " + std::to_string(at.slot) + " of page " +
           std::to_string(at.page);
}

// The slot that points at a moved row, if any.
std::optional<RowLocation> findPointerTo(PageAccess& pages, const TableDefinition& def,
                                         RowLocation target) {
    const uint32_t wanted = rowPointer(target.page, target.slot);
    for (uint32_t number : usageMapPages(pages, def.usageMap)) {
        if (number >= pages.pageCount()) continue;
        std::span<const uint8_t> page = pages.read(number);
        if (page[0] != page_type::kData || pageOwner(page) != def.firstPage) continue;
        for (uint16_t s = 0, n = rowCount(page); s < n; ++s) {
            uint16_t word = slotWord(page, s);
            if ((word & row_slot::kDeleted) != row_slot::kLookupFlag) continue;
            RowSpan row = rowSpan(page, s);
            if (row.length >= 4 && get32(page, row.start) == wanted) return RowLocation{number, s};
        }
    }
    return std::nullopt;
}

bool isLongValuePage(std::span<const uint8_t> page) {
    return page[0] == page_type::kData &&
           std::equal(long_value::kPageTag.begin(), long_value::kPageTag.end(),
                      page.begin() + data_page::kOwnerOffset);
}

// Deletes the long-value row at pointer; returns the pointer stored at its
// start (the next row of a chain), 0 when there is none or the row is not
// a live long-value row.
uint32_t releaseLongValueRow(PageAccess& pages, uint32_t pointer, bool chained) {
    uint32_t number = pointerPage(pointer);
    uint16_t slot = pointerSlot(pointer);
    if (number == 0 || number >= pages.pageCount()) return 0;
    std::span<const uint8_t> page = pages.read(number);
    if (!isLongValuePage(page) || slot >= rowCount(page) || (slotWord(page, slot) & row_slot::kLookupFlag)) {
        return 0;
    }
    RowSpan row = rowSpan(page, slot);
    uint32_t next = chained && row.length >= 4 ? get32(page, row.start) : 0;
    deleteRow(pages.modify(number), slot);
    return next;
}

// Frees the long-value rows that the memo and OLE values of a row use.
void releaseLongValues(PageAccess& pages, const TableDefinition& def, std::vector<uint8_t> row) {
    if (row.size() < 2) return;
    const size_t maskLength = (get16(row, 0) + 7u) / 8u;
    if (row.size() < 2 + maskLength + 2) return;
    const size_t varCountAt = row.size() - maskLength - 2;
    const uint16_t varCount = get16(row, varCountAt);
    if (varCountAt < 2u * (varCount + 1u)) return;
    auto varOffset = [&](size_t i) { return get16(row, varCountAt - 2 - 2 * i); };
    for (const Column& c : def.columns) {
        if ((c.type != ColumnType::Memo && c.type != ColumnType::Ole) || c.isFixedLength() ||
            c.varIndex >= varCount || c.number / 8u >= maskLength) {
            continue;
        }
        if (((row[row.size() - maskLength + c.number / 8u] >> (c.number % 8u)) & 1u) == 0) continue;
        size_t start = varOffset(c.varIndex);
        size_t end = varOffset(c.varIndex + 1u);
        if (end < start + long_value::kReferenceSize || end > row.size()) continue;
        uint32_t lengthWord = get32(row, start);
        uint32_t pointer = get32(row, start + long_value::kPointerOffset);
        if (lengthWord & long_value::kInlineFlag) continue;
        if (lengthWord & long_value::kSinglePageFlag) {
            releaseLongValueRow(pages, pointer, false);
            continue;
        }
        for (uint32_t guard = 0; pointer != 0 && guard < pages.pageCount(); ++guard) {
            pointer = releaseLongValueRow(pages, pointer, true);
        }
    }
}

void removeSlot(PageAccess& pages, const TableDefinition& def, RowLocation at) {
    deleteRow(pages.modify(at.page), at.slot);
    if (worthListingAsFree(pages.read(at.page)) && !usageMapHas(pages, def.freeMap, at.page)) {
        setUsageMapBit(pages, def.freeMap, at.page, true);
    }
}

}  // namespace

void deleteRowAt(PageAccess& pages, const TableDefinition& def, RowLocation at) {
    refuseUnwritableTable(def);
    if (at.page >= pages.pageCount()) {
        throw FormatError(where(def, at) + ": the page lies past the end of the file");
    }
    std::span<const uint8_t> page = pages.read(at.page);
    if (page[0] != page_type::kData || pageOwner(page) != def.firstPage) {
        throw FormatError(where(def, at) + ": the page is not a data page of the table");
    }
    if (at.slot >= rowCount(page)) throw FormatError(where(def, at) + ": the page has no such row");
    uint16_t word = slotWord(page, at.slot);
    if (word & row_slot::kLookupFlag) {
        throw FormatError(where(def, at) + ": the row is already deleted or is a pointer");
    }
    std::optional<RowLocation> pointer;
    if (word & row_slot::kMovedOrDeletedFlag) pointer = findPointerTo(pages, def, at);

    if (def.varColumnCount > 0) {
        std::span<const uint8_t> current = pages.read(at.page);  // read again: spans last one call
        RowSpan row = rowSpan(current, at.slot);
        releaseLongValues(pages, def, std::vector<uint8_t>(current.begin() + row.start,
                                                           current.begin() + row.start + row.length));
    }
    removeSlot(pages, def, at);
    if (pointer) removeSlot(pages, def, *pointer);
    std::span<uint8_t> tdef = pages.modify(def.firstPage);
    uint32_t count = get32(tdef, kTdefRowCountOffset);
    if (count > 0) put32(tdef, kTdefRowCountOffset, count - 1);
}

}  // namespace jet::wr
