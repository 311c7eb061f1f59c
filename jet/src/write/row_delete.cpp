/*
 * Deletes one live row of a table through page access and keeps the table's pages and row count
 * consistent. deleteRowAt checks that the location is a live row on one of the table's data pages.
 * When the row's slot marks it as moved, it finds the slot holding the pointer to it. It then
 * frees the long-value rows that the row's memo and OLE fields point to, and removes the row's
 * slot and any pointer slot, listing their pages in the free-space map when they have room. Last,
 * it lowers the row count kept in the table definition page. indexedLocation gives the location
 * the index entries use: the pointer slot of a moved row, or the location itself.
 */
#include "write/row_delete.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "read/data_page.h"
#include "jet/error.h"
#include "jet/format.h"
#include "write/data_page.h"
#include "write/table_append.h"
#include "write/usage_map.h"

namespace jet::wr {

namespace {

std::string where(const TableDefinition& def, RowLocation at) {
    return "table " + def.name + ": row " + std::to_string(at.slot) + " of page " +
           std::to_string(at.page);
}

// The slot that points at a moved row, if any.
std::optional<RowLocation> findPointerTo(PageAccess& pages, const TableDefinition& def,
                                         RowLocation target) {
    // A pointer slot stores, in its first four bytes, the same pointer encoding that the moved
    // row's location gives here.
    const uint32_t wanted = rowPointer(target.page, target.slot);
    // Every page in the table's usage map is scanned, so the search costs one read per page of the
    // table. Pages past the end, pages that are not data pages, and pages owned by another table
    // are skipped.
    for (uint32_t number : usageMapPages(pages, def.usageMap)) {
        if (number >= pages.pageCount()) continue;
        Page page = pages.read(number);
        if (page.type() != page_type::kData) continue;
        DataPage rows(page, pages.layout());
        if (rows.owner() != def.firstPage) continue;
        for (uint16_t s = 0; s < rows.slotCount(); ++s) {
            // Only slots whose two flag bits read as the lookup flag alone are taken as pointers;
            // a slot with both bits set is deleted.
            if ((rows.slotWord(s) & row_slot::kDeleted) != row_slot::kLookupFlag) continue;
            ByteView row = rows.row(s);
            if (row.size() >= 4 && row.u32(0) == wanted) return RowLocation{number, s};
        }
    }
    return std::nullopt;
}

// Deletes the long-value row at pointer; returns the pointer stored at its
// start (the next row of a chain), 0 when there is none or the row is not
// a live long-value row.
uint32_t releaseLongValueRow(PageAccess& pages, uint32_t pointer, bool chained) {
    // Page 0, a page past the end, a page that is not a long-value data page, a slot out of range,
    // or a slot that is passed over all yield 0, so a damaged chain stops rather than raising an
    // error.
    uint32_t number = pointerPage(pointer);
    uint16_t slot = pointerSlot(pointer);
    if (number == 0 || number >= pages.pageCount()) return 0;
    Page page = pages.read(number);
    if (page.type() != page_type::kData) return 0;
    DataPage rows(page, pages.layout());
    if (!rows.isLongValuePage() || slot >= rows.slotCount() ||
        DataPage::isPassedOver(rows.slotWord(slot))) {
        return 0;
    }
    ByteView row = rows.row(slot);
    // The next pointer is read before deleteRow, because the row's bytes leave the page when it is
    // deleted.
    uint32_t next = chained && row.size() >= 4 ? row.u32(0) : 0;
    deleteRow(pages.modify(number), pages.layout(), slot);
    return next;
}

// Frees the long-value rows that the memo and OLE values of a row use.
void releaseLongValues(PageAccess& pages, const TableDefinition& def, const ByteView& row) {
    if (row.size() < 2) return;
    // The row ends with its null mask, one bit per column rounded up to whole bytes. Before the
    // mask sits the variable-entry count, and before that the offsets in reverse order. For a row
    // of 100 bytes with 10 columns, maskLength is 2, the count is at 96 and the mask at 98.
    const size_t maskLength = (row.u16(0) + 7u) / 8u;
    if (row.size() < 2 + maskLength + 2) return;
    const size_t varCountAt = row.size() - maskLength - 2;
    const uint16_t varCount = row.u16(varCountAt);
    // The count is preceded by varCount + 1 offsets; the extra one is the end of the variable
    // data, which is used as the end of the last entry.
    if (varCountAt < 2u * (varCount + 1u)) return;
    auto varOffset = [&](size_t i) { return row.u16(varCountAt - 2 - 2 * i); };
    const size_t maskAt = row.size() - maskLength;
    for (const Column& c : def.columns) {
        if ((c.type != ColumnType::Memo && c.type != ColumnType::Ole) || c.isFixedLength() ||
            c.varIndex >= varCount || c.number / 8u >= maskLength) {
            continue;
        }
        // A clear bit in the null mask means the field is null, and a null field has no long value
        // to free.
        if (((row.u8(maskAt + c.number / 8u) >> (c.number % 8u)) & 1u) == 0) continue;
        size_t start = varOffset(c.varIndex);
        size_t end = varOffset(c.varIndex + 1u);
        // A reference shorter than its fixed size, or one running past the row, is left alone.
        if (end < start + long_value::kReferenceSize || end > row.size()) continue;
        uint32_t lengthWord = row.u32(start);
        uint32_t pointer = row.u32(start + long_value::kPointerOffset);
        // An inline value is held in the row itself, so there is no separate row to free.
        if (lengthWord & long_value::kInlineFlag) continue;
        if (lengthWord & long_value::kSinglePageFlag) {
            releaseLongValueRow(pages, pointer, false);
            continue;
        }
        // The guard stops after as many steps as there are pages, so a chain that loops back on
        // itself still ends.
        for (uint32_t guard = 0; pointer != 0 && guard < pages.pageCount(); ++guard) {
            pointer = releaseLongValueRow(pages, pointer, true);
        }
    }
}

void removeSlot(PageAccess& pages, const TableDefinition& def, RowLocation at) {
    deleteRow(pages.modify(at.page), pages.layout(), at.slot);
    // The usage map is checked first, so a page already listed is not written again.
    if (worthListingAsFree(pages.read(at.page), pages.layout()) &&
        !usageMapHas(pages, def.freeMap, at.page)) {
        setUsageMapBit(pages, def.freeMap, at.page, true);
    }
}

}  // namespace

RowLocation indexedLocation(PageAccess& pages, const TableDefinition& def, RowLocation at) {
    if (at.page >= pages.pageCount()) return at;
    Page page = pages.read(at.page);
    if (page.type() != page_type::kData) return at;
    DataPage rows(page, pages.layout());
    if (at.slot >= rows.slotCount()) return at;
    const uint16_t word = rows.slotWord(at.slot);
    // Only a slot whose flag bits read as moved alone is followed to its pointer slot; any other
    // state, or a location outside the page, returns the location unchanged.
    if ((word & row_slot::kDeleted) != row_slot::kMovedOrDeletedFlag) return at;
    return findPointerTo(pages, def, at).value_or(at);
}

void deleteRowAt(PageAccess& pages, const TableDefinition& def, RowLocation at) {
    refuseUnwritableTable(def);
    if (at.page >= pages.pageCount()) {
        throw FormatError(where(def, at) + ": the page lies past the end of the file");
    }
    Page page = pages.read(at.page);
    if (page.type() != page_type::kData || DataPage(page, pages.layout()).owner() != def.firstPage) {
        throw FormatError(where(def, at) + ": the page is not a data page of the table");
    }
    DataPage rows(page, pages.layout());
    if (at.slot >= rows.slotCount()) throw FormatError(where(def, at) + ": the page has no such row");
    uint16_t word = rows.slotWord(at.slot);
    // Both a deleted slot and a pointer slot carry the lookup flag, so a single test refuses both.
    if (word & row_slot::kLookupFlag) {
        throw FormatError(where(def, at) + ": the row is already deleted or is a pointer");
    }
    std::optional<RowLocation> pointer;
    // The pointer slot is found before anything is removed, while the moved row's slot still holds
    // its flags.
    if (word & row_slot::kMovedOrDeletedFlag) pointer = findPointerTo(pages, def, at);

    if (def.varColumnCount > 0) {
        // A copy: releasing long values may change pages the row shares.
        ByteView row = rows.row(at.slot);
        std::vector<uint8_t> copy(row.all().begin(), row.all().end());
        releaseLongValues(pages, def, ByteView(copy, row.viewLabel()));
    }
    // The row's own slot goes first, then the slot that pointed at it, so no index-visible pointer
    // is left aimed at a deleted row.
    removeSlot(pages, def, at);
    if (pointer) removeSlot(pages, def, *pointer);
    MutablePage tdef = pages.modify(def.firstPage);
    const uint32_t countAt = pages.layout().tdefRowCountOffset;
    uint32_t count = tdef.view().u32(countAt);
    // A count already at 0 is left at 0 rather than wrapping to the largest unsigned value.
    if (count > 0) tdef.bytes().setU32(countAt, count - 1);
}

}  // namespace jet::wr
