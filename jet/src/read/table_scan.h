// The rows of a table in storage order: the table's data pages by ascending
// page number (those its usage map lists when the scan is made), on each
// page its row slots in order, passing over deleted slots and pointers to
// moved rows (a moved row is met where its data lives). The scan holds one
// page at a time and reads the next when it gets there, so its memory does
// not grow with the table.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "read/data_page.h"
#include "jet/format.h"
#include "jet/row_location.h"
#include "jet/table_definition.h"

namespace jet {

class PageFile;

class TableScan {
public:
    // Reads the table's usage map; raises FormatError. The scan starts
    // before the first row.
    TableScan(PageFile& file, const FormatLayout& layout, const TableDefinition& table);

    // Moves to the next row; false past the last one. Raises FormatError for
    // a page that cannot be read (the scan then goes on after it).
    bool next();
    // Back to before the first row.
    void rewind();
    // Reads the current row's page again, after it was changed.
    void reloadPage();

    // The current row (after next() returned true).
    RowLocation location() const { return RowLocation{page_->number(), slot_}; }
    const DataPage& page() const { return *page_; }
    ByteView row() const { return page_->row(slot_); }

private:
    bool enterNextPage();

    PageFile* file_;
    const FormatLayout* layout_;
    uint32_t owner_;
    std::vector<uint32_t> pages_;  // from the usage map, ascending
    size_t nextPage_ = 0;          // index into pages_
    std::optional<DataPage> page_;
    uint16_t slot_ = 0;
    uint32_t nextSlot_ = 0;
};

// Every row's location; for small tables (the catalog) and tests. Raises
// FormatError.
std::vector<RowLocation> listRows(PageFile& file, const FormatLayout& layout,
                                  const TableDefinition& table);

}  // namespace jet
