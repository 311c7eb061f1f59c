// Checks of a table's structures beyond what reading them needs: its
// definition against its columns and indexes, its data pages (row slots,
// row bounds, moved rows, every row decoded, long values followed to their
// end), and its usage maps against the pages they claim. Each raises
// FormatError naming the structure and the cause. jettool check runs them
// over every table and page; the writer runs them on the pages a write
// goes near before it changes anything.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "jet/format.h"
#include "jet/table_definition.h"
#include "jet/value.h"
#include "read/data_page.h"
#include "read/row_decoder.h"

namespace jet {

class PageFile;

// The file holds whole pages: a last page cut short means the file lost
// its end. Raises FormatError.
void checkWholePages(const PageFile& file);

// The file's map of free pages (page 1, row 0) against the file's length:
// every page it covers past the end must be listed free (Access lists them
// so, and so does this engine); one listed in use means the file lost its
// end. Raises FormatError.
void checkFreePageMapLength(PageFile& file, const FormatLayout& layout);

// A data page's header and slot table, whoever owns it: the page mark,
// the free space against the lowest row, each slot's flags and bounds.
// Raises FormatError.
void checkDataPageLayout(const DataPage& page, const FormatLayout& layout);

// The definition against itself and the file: its type, column count,
// each column's number, type, flags, length and place in the row, the
// variable columns' entries, each real index's columns, root page and
// usage map, each logical index's kind, number and name, the long-value
// maps of the memo and OLE columns, the usage maps' rows. Raises
// FormatError ("table definition at page N: ...").
void checkDefinition(PageFile& file, const FormatLayout& layout, const TableDefinition& table);

// Jet 4: the usage maps of a memo or OLE column, as its table's definition
// lists them (0: no map yet). Jet 3 definitions list none.
struct LongValueMapPointers {
    uint16_t column = 0;
    uint32_t used = 0;
    uint32_t free = 0;
};
std::vector<LongValueMapPointers> readLongValueMapPointers(PageFile& file, const FormatLayout& layout,
                                                           const TableDefinition& table);

// The pages the map at that row pointer claims must be data pages of the
// table (owner: its definition page). Raises FormatError.
void checkDataPageClaims(PageFile& file, const FormatLayout& layout, const TableDefinition& table,
                         uint32_t mapPointer, const char* mapName);

// One data page of a table at a time: its header, every slot word and its
// bounds, moved rows and their pointers, every row decoded against the
// table's columns (long values followed to their end).
class DataPageCheck {
public:
    DataPageCheck(PageFile& file, const RowFormat& format, const TableDefinition& table);

    // Checks the page; raises FormatError for the first fault. Calls
    // onRow(slot, values) for every row the page holds (a moved row where
    // its bytes live). Returns the number of such rows.
    template <typename OnRow>
    uint32_t check(const DataPage& page, OnRow&& onRow) {
        checkHeader(page);
        uint32_t rows = 0;
        for (uint16_t slot = 0; slot < page.slotCount(); ++slot) {
            if (checkSlot(page, slot)) {
                onRow(slot, values_);
                ++rows;
            }
        }
        return rows;
    }
    uint32_t check(const DataPage& page) {
        return check(page, [](uint16_t, const std::vector<Value>&) {});
    }

    // The rows moved off their first page: (where the row lives) -> (the
    // slot that points at it), as met so far.
    const std::map<std::pair<uint32_t, uint16_t>, std::pair<uint32_t, uint16_t>>& movedRows() const {
        return moved_;
    }
    // The largest value of the table's AutoNumber column met so far.
    uint32_t largestAutoNumber() const { return largestAutoNumber_; }

private:
    void checkHeader(const DataPage& page);
    // True when the slot holds a row of its own (decoded into values_).
    bool checkSlot(const DataPage& page, uint16_t slot);
    void checkMovedPointer(const DataPage& page, uint16_t slot);
    void checkRow(const ByteView& row);

    PageFile& file_;
    const FormatLayout& layout_;
    const CodePage& codePage_;
    const TableDefinition& table_;
    std::vector<Value> values_;
    std::vector<size_t> scratch_;
    std::map<std::pair<uint32_t, uint16_t>, std::pair<uint32_t, uint16_t>> moved_;
    uint32_t largestAutoNumber_ = 0;
};

}  // namespace jet
