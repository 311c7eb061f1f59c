/*
 * Walks a table's rows page by page. The constructor reads the usage map once into pages_.
 * enterNextPage moves through that list to the next data page this table owns, and next() steps
 * through that page's slots. Only one DataPage is held in page_. Position is kept in nextPage_ and
 * nextSlot_, which rewind() resets.
 */
#include "read/table_scan.h"

#include "read/page_file.h"
#include "read/usage_map.h"

namespace jet {

// The usage map is read eagerly, so a bad map throws here rather than in next(). owner_ is
// compared against each data page's owner to skip pages of other tables.
TableScan::TableScan(PageFile& file, const FormatLayout& layout, const TableDefinition& table)
    : file_(&file),
      layout_(&layout),
      owner_(table.firstPage),
      pages_(readUsageMap(file, layout, table.usageMap)) {}

bool TableScan::next() {
    while (true) {
        if (page_) {
            for (; nextSlot_ < page_->slotCount(); ++nextSlot_) {
                auto slot = static_cast<uint16_t>(nextSlot_);
                if (!DataPage::isPassedOver(page_->slotWord(slot))) {
                    slot_ = slot;
                    // Advanced past the returned slot so the next call resumes after it, not on
                    // it.
                    ++nextSlot_;
                    return true;
                }
            }
            // Page exhausted: dropping it makes the loop fetch the next page.
            page_.reset();
        }
        if (!enterNextPage()) {
            return false;
        }
    }
}

bool TableScan::enterNextPage() {
    while (nextPage_ < pages_.size()) {
        // nextPage_ is advanced before the page is read, so a FormatError from file_->page leaves
        // the scan positioned after that page.
        uint32_t number = pages_[nextPage_++];
        Page page = file_->page(number);
        if (page.type() != page_type::kData) {
            continue;
        }
        DataPage data(std::move(page), *layout_);
        // A page listed in the map but owned by another table is skipped, not treated as an error.
        if (data.owner() != owner_) {
            continue;
        }
        page_ = std::move(data);
        nextSlot_ = 0;
        return true;
    }
    return false;
}

void TableScan::rewind() {
    page_.reset();
    nextPage_ = 0;
    nextSlot_ = 0;
}

void TableScan::reloadPage() {
    if (page_) {
        // nextSlot_ is kept, so after the reload the scan continues at the same slot index of the
        // fresh page contents.
        page_ = DataPage(file_->page(page_->number()), *layout_);
    }
}

std::vector<RowLocation> listRows(PageFile& file, const FormatLayout& layout,
                                  const TableDefinition& table) {
    std::vector<RowLocation> rows;
    TableScan scan(file, layout, table);
    while (scan.next()) {
        rows.push_back(scan.location());
    }
    return rows;
}

}  // namespace jet
