/*
 * Wraps a page as a data page. The constructor checks the page type and that the slot table fits,
 * and it caches the slot count. Rows are found through 2-byte slot words: a row's start comes from
 * its own slot and its end from the previous slot's start, with row 0 ending at the page's end.
 * Each row is handed out as a labelled sub-view, so later read errors name the page and slot.
 */
#include "read/data_page.h"

#include <algorithm>
#include <string>

namespace jet {

DataPage::DataPage(Page page, const FormatLayout& layout)
    : page_(std::move(page)), layout_(&layout) {
    if (page_.type() != page_type::kData) {
        throw FormatError("page " + std::to_string(page_.number()) +
                          " is not a data page (type " + std::to_string(page_.type()) + ")");
    }
    // slotCount_ must be set before slotTableEnd() below, which depends on it.
    slotCount_ = page_.view().u16(layout.dataRowCountOffset);
    if (slotTableEnd() > page_.view().size()) {
        throw FormatError("page " + std::to_string(page_.number()) + ": " +
                          std::to_string(slotCount_) + " row slots do not fit on the page");
    }
}

uint32_t DataPage::owner() const { return page_.view().u32(layout_->dataOwnerOffset); }

bool DataPage::isLongValuePage() const {
    // The long-value tag is read at the same offset as the owner number and compared byte for
    // byte.
    auto tag = page_.view().bytes(layout_->dataOwnerOffset, long_value::kPageTag.size());
    return std::equal(tag.begin(), tag.end(), long_value::kPageTag.begin());
}

uint16_t DataPage::slotWord(uint16_t slot) const {
    if (slot >= slotCount_) {
        throw FormatError("page " + std::to_string(number()) + " has no row " +
                          std::to_string(slot) + " (" + std::to_string(slotCount_) + " rows)");
    }
    // Slots are consecutive 2-byte words starting at dataFirstSlotOffset; u16 checks the word
    // against the page size.
    return page_.view().u16(layout_->dataFirstSlotOffset + size_t{slot} * 2);
}

uint32_t DataPage::slotTableEnd() const { return slotOffset(slotCount_); }

uint32_t DataPage::slotOffset(uint16_t slot) const {
    // Example: slot 3 lies at dataFirstSlotOffset + 6.
    return layout_->dataFirstSlotOffset + uint32_t{slot} * 2;
}

DataPage::RowBounds DataPage::rowBounds(uint16_t slot) const {
    const size_t pageEnd = page_.view().size();
    // The mask strips the flag bits, leaving the row's offset.
    size_t start = slotWord(slot) & row_slot::kOffsetMask;
    // Example: if slot 0 starts at 3900 on a 4096-byte page, row 0 is [3900, 4096). If slot 1
    // starts at 3800, row 1 is [3800, 3900).
    size_t end = slot == 0 ? pageEnd : (slotWord(slot - 1) & row_slot::kOffsetMask);
    size_t tableEnd = slotTableEnd();
    // start equal to end is allowed and gives an empty row.
    if (start < tableEnd || start > end || end > pageEnd) {
        throw FormatError(ViewLabel::row(number(), slot).text() + ": bounds " +
                          std::to_string(start) + " to " + std::to_string(end) +
                          " lie outside the page's row area (" + std::to_string(tableEnd) +
                          " to " + std::to_string(pageEnd) + ")");
    }
    return {static_cast<uint32_t>(start), static_cast<uint32_t>(end)};
}

ByteView DataPage::row(uint16_t slot) const {
    RowBounds bounds = rowBounds(slot);
    // The row label carries the page and slot, so read errors inside the row name it.
    return page_.view().sub(bounds.start, bounds.length(), ViewLabel::row(number(), slot));
}

}  // namespace jet
