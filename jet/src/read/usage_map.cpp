/*
 * Turns a table's usage map row into an ascending, duplicate-free list of page numbers.
 * readUsageMap locates the row through its row pointer and reads its first byte as the map kind.
 * An inline map holds a starting page number and a bitmap. An indirect map lists bitmap pages,
 * each covering the next fixed-size block of page numbers. addBits turns set bits into page
 * numbers and throws for any page at or past the file's page count.
 */
#include "read/usage_map.h"

#include <algorithm>
#include <string>

#include "read/data_page.h"
#include "read/page_file.h"

namespace jet {

namespace {

// Bit b of byte i stands for page firstPage + i * 8 + b, least significant bit first. Example:
// firstPage 100 with byte 2 equal to 0x05 gives pages 116 and 118. The sum is kept in 64 bits, so
// it is checked against pageCount before any narrowing.
void addBits(std::span<const uint8_t> bitmap, uint64_t firstPage, uint32_t pageCount,
             std::vector<uint32_t>& pages) {
    for (size_t i = 0; i < bitmap.size(); ++i) {
        if (bitmap[i] == 0) {
            continue;
        }
        for (unsigned bit = 0; bit < 8; ++bit) {
            if ((bitmap[i] >> bit) & 1) {
                uint64_t number = firstPage + i * 8 + bit;
                if (number >= pageCount) {
                    throw FormatError("usage map marks page " + std::to_string(number) +
                                      " past the end of the file (" +
                                      std::to_string(pageCount) + " pages)");
                }
                pages.push_back(static_cast<uint32_t>(number));
            }
        }
    }
}

}  // namespace

std::vector<uint32_t> readUsageMap(PageFile& file, const FormatLayout& layout,
                                   uint32_t rowPointer) {
    DataPage holder(file.page(pointerPage(rowPointer)), layout);
    ByteView map = holder.row(pointerSlot(rowPointer));
    std::vector<uint32_t> pages;
    uint8_t kind = map.u8(0);
    if (kind == usage_map::kInline) {
        uint32_t first = map.u32(1);
        addBits(map.all().subspan(5), first, file.pageCount(), pages);
    } else if (kind == usage_map::kIndirect) {
        // Each bitmap page has pageSize minus its header bytes of bits, so entry i covers the
        // pages from i * pagesPerMapPage onward.
        uint64_t pagesPerMapPage = (uint64_t{file.pageSize()} - usage_map::kBitmapPageHeader) * 8;
        for (size_t i = 0; (1 + i * 4 + 4) <= map.size(); ++i) {
            uint32_t mapPage = map.u32(1 + i * 4);
            // A zero entry marks a block with no bitmap page; its pages are simply not in the set.
            if (mapPage == 0) {
                continue;
            }
            Page bits = file.page(mapPage);
            if (bits.type() != page_type::kUsageMap) {
                throw FormatError("usage map page " + std::to_string(mapPage) +
                                  " is not a usage map page (type " +
                                  std::to_string(bits.type()) + ")");
            }
            addBits(bits.bytes().subspan(usage_map::kBitmapPageHeader), i * pagesPerMapPage,
                    file.pageCount(), pages);
        }
    } else {
        throw FormatError(map.label() + ": unknown usage map kind " + std::to_string(kind));
    }
    // Sorting and removing duplicates make the result ascending and unique whatever order the bits
    // were gathered in.
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

}  // namespace jet
