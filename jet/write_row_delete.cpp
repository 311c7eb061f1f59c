#include "jet/write_row_delete.h"

#include <optional>
#include <string>

#include "jet/error.h"
#include "jet/format.h"
#include "jet/write_bytes.h"
#include "jet/write_data_page.h"
#include "jet/write_table_append.h"
#include "jet/write_usage_map.h"

namespace jet::wr {

namespace {

constexpr uint32_t kTdefRowCountOffset = 16;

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

void removeSlot(PageAccess& pages, const TableDefinition& def, RowLocation at) {
    deleteRow(pages.modify(at.page), at.slot);
    if (worthListingAsFree(pages.read(at.page)) && !usageMapHas(pages, def.freeMap, at.page)) {
        setUsageMapBit(pages, def.freeMap, at.page, true);
    }
}

}  // namespace

void deleteRowAt(PageAccess& pages, const TableDefinition& def, RowLocation at) {
    refuseIndexedTable(def);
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

    removeSlot(pages, def, at);
    if (pointer) removeSlot(pages, def, *pointer);
    std::span<uint8_t> tdef = pages.modify(def.firstPage);
    uint32_t count = get32(tdef, kTdefRowCountOffset);
    if (count > 0) put32(tdef, kTdefRowCountOffset, count - 1);
}

}  // namespace jet::wr
