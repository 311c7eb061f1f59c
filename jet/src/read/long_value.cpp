/*
 * Resolves the reference at the start of a long-value field into its bytes. The bytes lie inline
 * after the reference, in one row of a long-value page, or across a chain of rows, each of which
 * starts with a four-byte pointer to the next. LongValueRow loads the page a pointer names, checks
 * that it is a long-value page and holds it while its row is read. readChain follows the pointers
 * with a seen set until it has collected the stated length. Any reference the file contradicts
 * raises FormatError.
 */
#include "read/long_value.h"

#include <set>
#include <string>

#include "read/data_page.h"
#include "read/page_file.h"

namespace jet {

namespace {

// pointerPage and pointerSlot split one 32-bit row pointer into page and slot; this text is used
// only in messages.
std::string pointerText(uint32_t pointer) {
    return "row " + std::to_string(pointerSlot(pointer)) + " of page " +
           std::to_string(pointerPage(pointer));
}

// A row of a long-value page, holding its page while in use. The page must
// be tagged as one: a row of a table's data page read as a long value
// would hand out that table's bytes.
struct LongValueRow {
    // page is declared before row, so it is constructed first, and row can view into it.
    LongValueRow(PageFile& file, const FormatLayout& layout, uint32_t pointer)
        : page(longValuePage(file, layout, pointer)), row(page.row(pointerSlot(pointer))) {}
    static DataPage longValuePage(PageFile& file, const FormatLayout& layout, uint32_t pointer) {
        DataPage page(file.page(pointerPage(pointer)), layout);
        if (!page.isLongValuePage()) {
            throw FormatError(pointerText(pointer) + " is not on a long value page (the page belongs to table page " +
                              std::to_string(page.owner()) + ")");
        }
        return page;
    }
    DataPage page;
    ByteView row;
};

// Stops as soon as length bytes are gathered. A pointer of 0 before then, or a pointer met twice,
// throws. For example, length 10 over rows holding 6 and 4 data bytes takes 6, then 4, and the
// second row must point to 0.
Bytes readChain(PageFile& file, const FormatLayout& layout, uint32_t pointer, size_t length) {
    Bytes data;
    std::set<uint32_t> seen;
    while (data.size() < length) {
        if (pointer == 0) {
            throw FormatError("long value chain ends after " + std::to_string(data.size()) +
                              " of " + std::to_string(length) + " bytes");
        }
        if (!seen.insert(pointer).second) {
            throw FormatError("long value chain loops back to " + pointerText(pointer));
        }
        LongValueRow held(file, layout, pointer);
        const ByteView& row = held.row;
        uint32_t next = row.u32(0);
        auto chunk = row.bytes(4, row.size() - 4);
        // When the length is reached, leftover bytes in this row or a further pointer count as an
        // error rather than being ignored.
        size_t take = std::min(chunk.size(), length - data.size());
        data.insert(data.end(), chunk.begin(), chunk.begin() + static_cast<long>(take));
        if (data.size() == length && (take != chunk.size() || next != 0)) {
            throw FormatError("long value chain holds more than its " + std::to_string(length) + " bytes (" +
                              pointerText(pointer) + " of " + std::to_string(chunk.size()) + " bytes" +
                              (next != 0 ? ", followed by " + pointerText(next) : std::string()) + ")");
        }
        pointer = next;
    }
    return data;
}

}  // namespace

Bytes readLongValue(PageFile& file, const FormatLayout& layout, const ByteView& field) {
    uint32_t head = field.u32(0);
    // The bits outside kLengthMask select the kind of reference; the masked bits are the length.
    size_t length = head & long_value::kLengthMask;
    uint32_t kind = head & ~long_value::kLengthMask;
    if (kind == long_value::kInlineFlag) {
        auto bytes = field.bytes(long_value::kReferenceSize, length);
        return Bytes(bytes.begin(), bytes.end());
    }
    // Only non-inline references reach here, and they need the whole fixed-size reference present
    // before the pointer is read.
    field.require(0, long_value::kReferenceSize);
    if (length == 0) {
        return {};
    }
    // Rejects a length that no chain in this file could hold before any page is read.
    if (length > file.fileSize()) {
        throw FormatError("long value of " + std::to_string(length) +
                          " bytes is longer than the file");
    }
    uint32_t pointer = field.u32(long_value::kPointerOffset);
    if (kind == long_value::kSinglePageFlag) {
        LongValueRow held(file, layout, pointer);
        if (held.row.size() != length) {
            throw FormatError("long value of " + std::to_string(length) + " bytes lies in " + pointerText(pointer) +
                              " of " + std::to_string(held.row.size()) + " bytes");
        }
        auto bytes = held.row.bytes(0, length);
        return Bytes(bytes.begin(), bytes.end());
    }
    // Kind 0, with neither flag set, is a chain; the only remaining combination is both flags at
    // once.
    if (kind == 0) {
        return readChain(file, layout, pointer, length);
    }
    throw FormatError("long value reference has both the inline and the single-row flag");
}

}  // namespace jet
