/*
 * Reads and changes usage maps, bitmaps of page numbers kept in a row that a row pointer names. An
 * inline map holds a type byte, a first page and the bitmap in the row itself, bit i standing for
 * the first page plus i. An indirect map holds a type byte and 4-byte entries, entry i naming a
 * bitmap page for pages from i*perPage on. Each function starts from locate; setUsageMapBit moves
 * an inline map's first page or turns the map indirect when a page falls out of reach. The file's
 * free-page map is row 0 of page 1, where a set bit marks a free page; markPagesInUse clears bits
 * and may grow that row.
 */
#include "write/usage_map.h"

#include <algorithm>
#include <string>

#include "read/data_page.h"
#include "jet/error.h"
#include "jet/format.h"
#include "write/data_page.h"

namespace jet::wr {

namespace {

constexpr uint32_t kInlineHeader = 5;  // type byte and first page
constexpr uint32_t kFreeMapPage = 1;

// Where a map's row lies: its page, and its start offset and length within that page.
struct MapRow {
    uint32_t page;
    uint32_t start;
    uint32_t length;
};

MapRow locate(PageAccess& pages, uint32_t mapPointer) {
    uint32_t page = pointerPage(mapPointer);
    uint16_t slot = pointerSlot(mapPointer);
    // Page 0 is refused as a holder; the checks below let callers read the type byte and the
    // first-page field without more bounds checks.
    if (page == 0 || page >= pages.pageCount()) {
        throw FormatError("usage map: row pointer names page " + std::to_string(page) +
                          " outside the file");
    }
    DataPage holder(pages.read(page), pages.layout());
    if (slot >= holder.slotCount()) {
        throw FormatError("usage map: page " + std::to_string(page) + " has no row " +
                          std::to_string(slot));
    }
    DataPage::RowBounds row = holder.rowBounds(slot);
    if (row.length() < kInlineHeader) {
        throw FormatError("usage map: row " + std::to_string(slot) + " of page " +
                          std::to_string(page) + " is too short");
    }
    return {page, row.start, row.length()};
}

// The map's row, to read or to change.
ByteView mapRow(const MapRow& where, const Page& page) {
    return page.view().sub(where.start, where.length, "usage map row");
}

uint32_t bitsPerBitmapPage(const PageAccess& pages) {
    return (pages.pageSize() - usage_map::kBitmapPageHeader) * 8;
}

// Bits run from the low bit of each byte: bit 10 is bit 2 of byte 1.
bool testBit(const ByteView& bitmap, uint32_t bit) { return (bitmap.u8(bit / 8) >> (bit % 8)) & 1; }

// Reads the byte first so its other seven bits stay as they were.
void assignBit(MutableByteView& bitmap, uint32_t bit, bool on) {
    uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    uint8_t byte = bitmap.view().u8(bit / 8);
    bitmap.setU8(bit / 8, on ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask));
}

// Page numbers come out ascending, as bytes and bits are scanned in order.
void collectBits(std::span<const uint8_t> bitmap, uint32_t firstPage, std::vector<uint32_t>& out) {
    for (uint32_t byte = 0; byte < bitmap.size(); ++byte) {
        if (bitmap[byte] == 0) continue;  // bounded by the span's own size
        for (uint32_t bit = 0; bit < 8; ++bit) {
            if ((bitmap[byte] >> bit) & 1) out.push_back(firstPage + byte * 8 + bit);
        }
    }
}

// Writes the pages into the row as an inline map if a first page can be
// found from which they all fit; false otherwise.
bool writeInline(MutableByteView row, const std::vector<uint32_t>& listed) {
    uint32_t capacity = (static_cast<uint32_t>(row.size()) - kInlineHeader) * 8;
    // listed must be sorted; the start is its lowest page rounded down to a multiple of 8. A
    // 69-byte row reaches 512 pages: for pages 13 and 70 the start is 8, and 70 - 8 fits.
    uint32_t start = listed.empty() ? 0 : listed.front() & ~7u;
    if (!listed.empty() && listed.back() - start >= capacity) return false;
    // The row is cleared only after the pages are known to fit, so a false return leaves it
    // untouched.
    row.fill(0, row.size(), 0);
    row.setU8(0, usage_map::kInline);
    row.setU32(1, start);
    MutableByteView bitmap = row.sub(kInlineHeader, row.size() - kInlineHeader, "usage map bitmap");
    for (uint32_t p : listed) assignBit(bitmap, p - start, true);
    return true;
}

MutableByteView modifyRow(MutablePage& page, const MapRow& where) {
    return page.bytes().sub(where.start, where.length, "usage map row");
}

void setIndirectBit(PageAccess& pages, const MapRow& where, uint32_t page, bool on) {
    uint32_t perPage = bitsPerBitmapPage(pages);
    uint32_t index = page / perPage;
    // Each 4-byte entry after the type byte names one bitmap page; a 69-byte row holds 17 entries,
    // and page p needs entry p / perPage.
    uint32_t slots = (where.length - 1) / 4;
    if (index >= slots) {
        // The map's row has no room for the bitmap page this page needs:
        // a limit of this engine, which does not grow map rows.
        throw UsageError("usage map on page " + std::to_string(where.page) + " cannot describe page " +
                         std::to_string(page));
    }
    const size_t entry = where.start + 1 + 4 * size_t{index};
    uint32_t bitmapPage = pages.read(where.page).view().u32(entry);
    if (bitmapPage == 0) {
        // A missing bitmap page has no bits to clear; setting one allocates the page, stamps its
        // type and mark bytes and records it in the entry.
        if (!on) return;
        bitmapPage = pages.allocate();
        MutablePage fresh = pages.modify(bitmapPage);
        fresh.bytes().setU8(0, page_type::kUsageMap);
        fresh.bytes().setU8(1, kPageMark);
        pages.modify(where.page).bytes().setU32(entry, bitmapPage);
    }
    if (bitmapPage >= pages.pageCount() || pages.read(bitmapPage).type() != page_type::kUsageMap) {
        throw FormatError("usage map on page " + std::to_string(where.page) +
                          " names page " + std::to_string(bitmapPage) +
                          ", which is not a bitmap page");
    }
    MutablePage bitmapHolder = pages.modify(bitmapPage);
    MutableByteView bitmap = bitmapHolder.bytes().sub(
        usage_map::kBitmapPageHeader, pages.pageSize() - usage_map::kBitmapPageHeader, "usage map bitmap");
    assignBit(bitmap, page % perPage, on);
}

}  // namespace

std::vector<uint8_t> emptyUsageMapRow() { return std::vector<uint8_t>(kUsageMapRowLength, 0); }

std::vector<uint32_t> usageMapPages(PageAccess& pages, uint32_t mapPointer) {
    MapRow where = locate(pages, mapPointer);
    Page holder = pages.read(where.page);
    ByteView row = mapRow(where, holder);
    std::vector<uint32_t> out;
    if (row.u8(0) == usage_map::kInline) {
        collectBits(row.bytes(kInlineHeader, row.size() - kInlineHeader), row.u32(1), out);
    } else if (row.u8(0) == usage_map::kIndirect) {
        uint32_t perPage = bitsPerBitmapPage(pages);
        // Entries are read while a whole 4-byte entry fits; entries that are 0, past the file or
        // not bitmap pages are skipped rather than raising.
        for (uint32_t i = 0; 1 + 4 * size_t{i} + 4 <= row.size(); ++i) {
            uint32_t bitmapPage = row.u32(1 + 4 * size_t{i});
            if (bitmapPage == 0 || bitmapPage >= pages.pageCount()) continue;
            Page bitmap = pages.read(bitmapPage);
            if (bitmap.type() != page_type::kUsageMap) continue;
            collectBits(bitmap.view().bytes(usage_map::kBitmapPageHeader,
                                            bitmap.view().size() - usage_map::kBitmapPageHeader),
                        i * perPage, out);
        }
    } else {
        throw FormatError("usage map on page " + std::to_string(where.page) +
                          " has the unknown type " + std::to_string(row.u8(0)));
    }
    return out;
}

bool usageMapHas(PageAccess& pages, uint32_t mapPointer, uint32_t page) {
    MapRow where = locate(pages, mapPointer);
    Page holder = pages.read(where.page);
    ByteView row = mapRow(where, holder);
    if (row.u8(0) == usage_map::kInline) {
        uint32_t start = row.u32(1);
        uint32_t capacity = (where.length - kInlineHeader) * 8;
        return page >= start && page - start < capacity &&
               testBit(row.sub(kInlineHeader, row.size() - kInlineHeader, "usage map bitmap"),
                       page - start);
    }
    // Any type other than inline is read here as indirect; an entry past the row or not naming a
    // bitmap page means the page is not listed.
    uint32_t perPage = bitsPerBitmapPage(pages);
    uint32_t index = page / perPage;
    if (1 + 4 * size_t{index} + 4 > where.length) return false;
    uint32_t bitmapPage = row.u32(1 + 4 * size_t{index});
    if (bitmapPage == 0 || bitmapPage >= pages.pageCount()) return false;
    Page bitmap = pages.read(bitmapPage);
    return bitmap.type() == page_type::kUsageMap &&
           testBit(bitmap.view().sub(usage_map::kBitmapPageHeader,
                                     bitmap.view().size() - usage_map::kBitmapPageHeader,
                                     "usage map bitmap"),
                   page % perPage);
}

void setUsageMapBit(PageAccess& pages, uint32_t mapPointer, uint32_t page, bool on) {
    MapRow where = locate(pages, mapPointer);
    // The type is read without taking the page for change, so an indirect map's row page is
    // changed only when an entry is added.
    uint8_t type = pages.read(where.page).view().u8(where.start);
    if (type == usage_map::kIndirect) {
        setIndirectBit(pages, where, page, on);
        return;
    }
    if (type != usage_map::kInline) {
        throw FormatError("usage map on page " + std::to_string(where.page) +
                          " has the unknown type " + std::to_string(type));
    }
    MutablePage holder = pages.modify(where.page);
    MutableByteView row = modifyRow(holder, where);
    uint32_t start = row.view().u32(1);
    uint32_t capacity = (where.length - kInlineHeader) * 8;
    if (page >= start && page - start < capacity) {
        MutableByteView bitmap = row.sub(kInlineHeader, row.size() - kInlineHeader, "usage map bitmap");
        assignBit(bitmap, page - start, on);
        return;
    }
    // A page out of reach is not listed, so clearing it needs nothing.
    if (!on) return;
    // Out of reach: move the first page, or turn the map indirect.
    std::vector<uint32_t> listed = usageMapPages(pages, mapPointer);
    listed.push_back(page);
    std::sort(listed.begin(), listed.end());
    if (writeInline(row, listed)) return;
    // Zeroing the row makes every entry 0, so setIndirectBit allocates bitmap pages as the listed
    // pages need them.
    row.fill(0, row.size(), 0);
    row.setU8(0, usage_map::kIndirect);
    for (uint32_t p : listed) setIndirectBit(pages, where, p, true);
}

std::vector<uint8_t> freePageMapRow(uint32_t pageCount) {
    // At least 64 bitmap bytes, else pageCount / 8 + 1 rounded up to 32: 1000 pages give 126, so
    // 128 bytes or 1024 bits. Pages from pageCount to the last bit are set free, the rest left in
    // use.
    uint32_t bytes = std::max<uint32_t>(64, (pageCount / 8 + 1 + 31) / 32 * 32);
    std::vector<uint8_t> row(kInlineHeader + bytes, 0);
    MutableByteView bitmap(std::span<uint8_t>(row).subspan(kInlineHeader), "free page map");
    for (uint32_t p = pageCount; p < bytes * 8; ++p) assignBit(bitmap, p, true);
    return row;
}

void markPagesInUse(PageAccess& pages, uint32_t first, uint32_t end) {
    // Nothing to do for an empty range, a file without page 1, or a page 1 that is not a data page
    // with a row.
    if (first >= end || pages.pageCount() <= kFreeMapPage) return;
    Page page1 = pages.read(kFreeMapPage);
    if (page1.type() != page_type::kData || DataPage(page1, pages.layout()).slotCount() == 0) return;
    MapRow where = locate(pages, rowPointer(kFreeMapPage, 0));
    uint8_t type = pages.read(where.page).view().u8(where.start);
    if (type == usage_map::kIndirect) {
        for (uint32_t p = first; p < end; ++p) {
            if (usageMapHas(pages, rowPointer(kFreeMapPage, 0), p)) {
                setIndirectBit(pages, where, p, false);
            }
        }
        return;
    }
    if (type != usage_map::kInline) return;  // a map this engine does not know: left alone
    Page holder = pages.read(where.page);
    ByteView row = mapRow(where, holder);
    uint32_t start = row.u32(1);
    uint32_t capacity = (where.length - kInlineHeader) * 8;
    // Only a map starting at page 0 grows. With capacity 512 and end 600 the new row has 96 bitmap
    // bytes and 768 bits; the old bits are copied in.
    if (start == 0 && end > capacity) {
        // Grow the map to cover the new end of the file; if the page has no
        // room for that, the pages it cannot reach stay unmapped.
        std::vector<uint8_t> grown = freePageMapRow(end);
        MutableByteView grownView(grown, "free page map");
        grownView.write(kInlineHeader, row.bytes(kInlineHeader, row.size() - kInlineHeader));
        MutableByteView grownBits = grownView.sub(kInlineHeader, grown.size() - kInlineHeader, "free page map");
        // Pages from the old capacity up to end had no bit yet; they start free like those past
        // end, and the loop below clears the ones in the range.
        for (uint32_t p = capacity; p < (grown.size() - kInlineHeader) * 8; ++p) assignBit(grownBits, p, true);
        if (replaceRow(pages.modify(kFreeMapPage), pages.layout(), 0, grown)) {
            where = locate(pages, rowPointer(kFreeMapPage, 0));
            capacity = (where.length - kInlineHeader) * 8;
        }
    }
    MutablePage target = pages.modify(kFreeMapPage);
    MutableByteView bitmap = target.bytes().sub(where.start + kInlineHeader, where.length - kInlineHeader,
                                                "free page map");
    // Only pages inside the map's reach are cleared; those below start or past capacity stay
    // unmapped.
    for (uint32_t p = std::max(first, start); p < end && p - start < capacity; ++p) {
        assignBit(bitmap, p - start, false);
    }
}

}  // namespace jet::wr
