/*
 * Builds the stored bytes of one Jet 4 row from a table definition and a list of values. The
 * layout is a column count, the fixed area, the variable data, its end offset, the variable
 * offsets in reverse order, the variable count and last the null mask. pack first encodes each
 * value: fixed-size types go straight into the fixed area, while text, binary, memo and OLE values
 * go into a scratch buffer as cells. placeLongValues then decides which memo and OLE values stay
 * in the row, and the rest are handed to the LongValueStore, with only a reference kept in the
 * row. The packer's buffers are reused from one pack to the next, so the span that pack returns
 * holds only until the packer's next pack.
 */
#include "write/row_packer.h"

#include <algorithm>
#include <array>
#include <string>

#include "jet/error.h"
#include "jet/format.h"
#include "write/mutable_byte_view.h"
#include "read/row_decoder.h"
#include "read/text_codec.h"

namespace jet::wr {

namespace {

// A memo or OLE value longer than this goes out of the row even when the row would have room for
// it.
constexpr uint32_t kInlineLongValueLimit = 1024;

bool isLongValue(ColumnType type) { return type == ColumnType::Memo || type == ColumnType::Ole; }

[[noreturn]] void refuse(const Column& column, const std::string& cause) {
    throw UsageError("column " + column.name + ": " + cause);
}

// The stored bytes of a non-null value of a fixed-size type, into out;
// returns their count.
size_t encodeFixed(const Column& column, const Value& value, std::span<uint8_t, 17> bytes) {
    // Seventeen bytes holds the largest fixed type, Numeric; the count returned tells the caller
    // how much of the buffer to use.
    MutableByteView out(bytes, "fixed-size value");
    switch (column.type) {
        case ColumnType::Byte: out.setU8(0, value.asByte()); return 1;
        case ColumnType::Integer: out.setU16(0, static_cast<uint16_t>(value.asInteger())); return 2;
        case ColumnType::Long: out.setU32(0, static_cast<uint32_t>(value.asLong())); return 4;
        case ColumnType::Currency:
            out.setU64(0, static_cast<uint64_t>(value.asCurrency().units));
            return 8;
        case ColumnType::Single: out.setF32(0, value.asSingle()); return 4;
        case ColumnType::Double: out.setF64(0, value.asDouble()); return 8;
        case ColumnType::DateTime: out.setF64(0, value.asDateTime().days); return 8;
        case ColumnType::Guid:
            out.write(0, value.asGuid().bytes);
            return 16;
        case ColumnType::Numeric: {
            // A sign byte, then the magnitude as four little-endian 32-bit
            // words, the most significant first.
            const Decimal& d = value.asDecimal();
            out.setU8(0, d.negative ? 0x80 : 0x00);
            out.setU32(1, static_cast<uint32_t>(d.high >> 32));
            out.setU32(5, static_cast<uint32_t>(d.high));
            out.setU32(9, static_cast<uint32_t>(d.low >> 32));
            out.setU32(13, static_cast<uint32_t>(d.low));
            return 17;
        }
        // Booleans never reach here, since pack skips them; any other type without a case here is
        // refused.
        default:
            refuse(column, std::string("cannot write values of type ") +
                               std::string(columnTypeName(column.type)));
    }
}

bool isTextOrBinary(ColumnType type) {
    return type == ColumnType::Text || type == ColumnType::Memo || type == ColumnType::Binary ||
           type == ColumnType::Ole;
}

// The shape is taken once per packer. fixedSize is the end of the furthest fixed column; Booleans
// are left out because they live only in the null mask. The column count is the larger of
// maxColumns and the highest column number plus one, so columns numbered 0 to 4 with maxColumns 3
// give 5.
RowPacker::Shape shapeOf(const TableDefinition& def) {
    RowPacker::Shape s;
    uint32_t highestNumber = 0;
    uint32_t varEntries = 0;
    for (const Column& c : def.columns) {
        highestNumber = std::max<uint32_t>(highestNumber, c.number + 1u);
        if (c.isFixedLength()) {
            if (c.type != ColumnType::Boolean) {
                s.fixedSize = std::max<uint32_t>(s.fixedSize, c.fixedOffset + uint32_t{c.length});
            }
        } else {
            varEntries = std::max<uint32_t>(varEntries, c.varIndex + 1u);
        }
    }
    s.columnCount = static_cast<uint16_t>(std::max<uint32_t>(def.maxColumns, highestNumber));
    s.varCount = static_cast<uint16_t>(std::max<uint32_t>(def.varColumnCount, varEntries));
    s.hasVarArea = s.varCount > 0;
    return s;
}

// This is what a variable entry adds to the row. A null adds nothing, and a long value adds its
// reference plus its bytes only when it stays inline.
uint32_t cellStoredSize(const RowPacker::Cell& cell) {
    if (cell.null) return 0;
    if (!isLongValue(cell.column->type)) return cell.size;
    return long_value::kReferenceSize + (cell.inlineLong ? cell.size : 0);
}

}  // namespace

uint32_t maxRowLength(const FormatLayout& layout) {
    // The row and its 2-byte slot must both fit after the first slot offset: a 4096-byte page with
    // that offset at 14 would allow rows of 4080 bytes.
    return layout.pageSize - layout.dataFirstSlotOffset - 2;  // the row and its slot
}

RowPacker::RowPacker(const TableDefinition& definition, const FormatLayout& layout)
    : def_(definition), maxLength_(maxRowLength(layout)), shape_(shapeOf(definition)) {}

std::span<const uint8_t> RowPacker::bytesOf(const Cell& cell) const {
    return std::span<const uint8_t>(data_).subspan(cell.start, cell.size);
}

namespace {

// Texts of the characters 0x01 to 0x7F only, the common case: one UTF-16
// unit per byte, written without converting.
bool isPlainAscii(std::string_view text) {
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b == 0 || b >= 0x80) return false;
    }
    return true;
}

// The most bytes a text of that column may take compressed.
size_t maxCompressedBytes(const Column& column) {
    return column.type == ColumnType::Memo ? kMaxCompressedMemoBytes : SIZE_MAX;
}

// The stored bytes of a plain ASCII text, as appendJet4Text writes them.
void appendAsciiText(std::string_view text, const Column& column, std::vector<uint8_t>& out) {
    // The compressed form, FF FE followed by one byte per character, is used only when it is
    // smaller. "abc" takes 5 bytes this way instead of 6; at 2 characters both forms take 4 bytes.
    // For a memo, the compressed bytes must also stay within the memo limit.
    if (column.compressedUnicode && text.size() > 2 && text.size() + 2 <= maxCompressedBytes(column)) {
        out.push_back(0xFF);
        out.push_back(0xFE);
        out.insert(out.end(), text.begin(), text.end());
        return;
    }
    for (char c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
}

void refuseLongerText(const Column& column, size_t characters) {
    // A text column's length is in bytes, two per character, so a column of length 100 takes at
    // most 50 characters.
    if (column.type == ColumnType::Text && characters * 2 > column.length) {
        refuse(column, "a text of " + std::to_string(characters) +
                           " characters is longer than the column's " +
                           std::to_string(column.length / 2));
    }
}

}  // namespace

void RowPacker::encodeCell(Cell& cell, const Value& value) {
    const Column& column = *cell.column;
    // A cell records where its bytes start in data_; its size is the growth of data_ once the
    // encoding is done.
    cell.start = static_cast<uint32_t>(data_.size());
    switch (column.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            if (isPlainAscii(value.asText())) {
                refuseLongerText(column, value.asText().size());
                appendAsciiText(value.asText(), column, data_);
                break;
            }
            // units_ is reused from one call to the next, so only its contents from this
            // conversion count.
            if (!utf8ToUtf16Units(value.asText(), units_)) refuse(column, "the text is not valid UTF-8");
            refuseLongerText(column, units_.size());
            // Stored as UTF-16 it starts with FF FE, which mdbtools and
            // mdb-reader take as the mark of compressed text whatever the
            // column's flag: no form reads back alike in every reader.
            if (!compressionMarkCounts(column) && !units_.empty() && units_.front() == 0xFEFF) {
                refuse(column, "a text that begins with U+FEFF is not stored in a column without Unicode "
                               "compression: readers differ on whether its first bytes (FF FE) mark compressed text");
            }
            // appendJet4Text chooses between the compressed form and plain UTF-16, and returns
            // false when the text cannot be stored so that it reads back the same.
            if (!appendJet4Text(units_, column.compressedUnicode, compressionMarkCounts(column), maxCompressedBytes(column),
                                data_)) {
                refuse(column, "a text that begins with U+FEFF cannot hold U+0000 or a character "
                               "ending in 00 (U+0100, U+4E00...): it would not read back as written");
            }
            break;
        case ColumnType::Binary:
            // Binary is bounded by the column's declared length; OLE is not, since it may be
            // stored outside the row.
            if (value.asBinary().size() > column.length) {
                refuse(column, "a value of " + std::to_string(value.asBinary().size()) +
                                   " bytes is longer than the column's " +
                                   std::to_string(column.length));
            }
            data_.insert(data_.end(), value.asBinary().begin(), value.asBinary().end());
            break;
        case ColumnType::Ole:
            data_.insert(data_.end(), value.asBinary().begin(), value.asBinary().end());
            break;
        default: {
            std::array<uint8_t, 17> bytes{};
            size_t n = encodeFixed(column, value, bytes);
            data_.insert(data_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }
    cell.size = static_cast<uint32_t>(data_.size()) - cell.start;
}

uint32_t RowPacker::rowLength() const {
    uint32_t length = 2 + shape_.fixedSize + (shape_.columnCount + 7) / 8;
    if (shape_.hasVarArea) {
        length += 2 + 2u * shape_.varCount + 2;
        for (const Cell& cell : cells_) {
            if (!cell.column->isFixedLength()) length += cellStoredSize(cell);
        }
    }
    return length;
}

// Moves long values out of the row, largest first, until the row fits.
void RowPacker::placeLongValues() {
    for (Cell& cell : cells_) {
        if (!cell.null && isLongValue(cell.column->type) && cell.size > kInlineLongValueLimit) {
            cell.inlineLong = false;
        }
    }
    // After the first pass, inline long values are moved out one at a time, largest first, until
    // the row fits. With two memos of 900 and 600 bytes in a row that is too long, the 900-byte
    // memo goes out first, and the 600-byte one only if the row still does not fit.
    while (rowLength() > maxLength_) {
        Cell* largest = nullptr;
        for (Cell& cell : cells_) {
            if (!cell.null && isLongValue(cell.column->type) && cell.inlineLong &&
                (largest == nullptr || cell.size > largest->size)) {
                largest = &cell;
            }
        }
        if (largest == nullptr) {
            throw UsageError("the record needs " + std::to_string(rowLength()) +
                              " bytes, more than the " + std::to_string(maxLength_) +
                              " a row may take");
        }
        largest->inlineLong = false;
    }
}

void RowPacker::appendLongValueReference(const Cell& cell, LongValueStore& store) {
    // The length shares its word with the flag bits, so it must fit within the length mask.
    if (cell.size > long_value::kLengthMask) refuse(*cell.column, "the value is too long");
    size_t at = row_.size();
    row_.resize(at + long_value::kReferenceSize, 0);
    MutableByteView ref(std::span<uint8_t>(row_).subspan(at), "long value reference");
    // There are three forms. Inline sets the inline flag and places the bytes right after the
    // reference. A value that fits in one row gets the single-page flag and a pointer to that row.
    // A longer value gets no flag and a pointer to the first row of a chain.
    if (cell.inlineLong) {
        ref.setU32(0, cell.size | long_value::kInlineFlag);
        std::span<const uint8_t> bytes = bytesOf(cell);
        row_.insert(row_.end(), bytes.begin(), bytes.end());
    } else if (cell.size <= maxLength_) {
        ref.setU32(0, cell.size | long_value::kSinglePageFlag);
        ref.setU32(long_value::kPointerOffset, store.storeSingle(*cell.column, bytesOf(cell)));
    } else {
        ref.setU32(0, cell.size);
        ref.setU32(long_value::kPointerOffset, store.storeChain(*cell.column, bytesOf(cell)));
    }
}

std::span<const uint8_t> RowPacker::pack(std::span<const Value> values,
                                         LongValueStore& longValues) {
    // The fixed area starts zeroed, so null fixed-size columns and unused bytes read as zeros.
    row_.assign(2 + shape_.fixedSize, 0);
    MutableByteView(row_, "row").setU16(0, shape_.columnCount);
    cells_.assign(def_.columns.size(), Cell());
    data_.clear();
    for (size_t i = 0; i < def_.columns.size(); ++i) {
        Cell& cell = cells_[i];
        const Column& column = def_.columns[i];
        cell.column = &column;
        // Values missing from the end of the list are taken as nulls.
        cell.null = i >= values.size() || values[i].isNull();
        if (cell.null || column.type == ColumnType::Boolean) continue;
        if (column.isFixedLength() && !isTextOrBinary(column.type)) {
            // Straight into the row's fixed area.
            std::array<uint8_t, 17> bytes{};
            // The encoded size is cut to the column's declared length.
            size_t n = std::min<size_t>(encodeFixed(column, values[i], bytes), column.length);
            std::copy_n(bytes.begin(), n, row_.begin() + 2 + column.fixedOffset);
            cell.inRow = true;
        } else {
            encodeCell(cell, values[i]);
        }
    }
    placeLongValues();

    nullMask_.assign((shape_.columnCount + 7) / 8, 0);
    varOffsets_.assign(shape_.varCount, 0);
    byVarIndex_.assign(shape_.varCount, nullptr);

    for (size_t i = 0; i < cells_.size(); ++i) {
        const Cell& cell = cells_[i];
        const Column& column = *cell.column;
        bool bit = !cell.null;
        if (column.type == ColumnType::Boolean) bit = !cell.null && values[i].asBoolean();
        // The bit is set when a field is present; for a Boolean the bit is the value itself, so
        // false and null both leave it clear.
        if (bit) nullMask_[column.number / 8] |= static_cast<uint8_t>(1u << (column.number % 8));
        if (column.type == ColumnType::Boolean) continue;
        if (column.isFixedLength()) {
            // Fixed-length text and binary were encoded into data_; they are copied into the fixed
            // area, cut to the column's length, and a shorter value leaves the rest of the area
            // zero.
            if (!cell.null && !cell.inRow) {
                size_t n = std::min<size_t>(cell.size, column.length);
                std::copy_n(data_.begin() + cell.start, n, row_.begin() + 2 + column.fixedOffset);
            }
        } else {
            byVarIndex_[column.varIndex] = &cell;
        }
    }
    if (shape_.hasVarArea) {
        for (uint16_t v = 0; v < shape_.varCount; ++v) {
            // Each entry's offset is recorded even when it is null, so a null entry ends where the
            // next one starts and so has zero length.
            varOffsets_[v] = static_cast<uint16_t>(row_.size());
            const Cell* cell = byVarIndex_[v];
            if (cell == nullptr || cell->null) continue;
            if (isLongValue(cell->column->type)) {
                appendLongValueReference(*cell, longValues);
            } else {
                std::span<const uint8_t> bytes = bytesOf(*cell);
                row_.insert(row_.end(), bytes.begin(), bytes.end());
            }
        }
        auto eod = static_cast<uint16_t>(row_.size());
        size_t tail = row_.size();
        // After the data come the end offset, the varCount offsets in reverse order (entry 0 lands
        // nearest the count) and then the count itself, matching what the reader walks backward
        // from the mask.
        row_.resize(tail + 2 + 2u * shape_.varCount + 2);
        MutableByteView b(row_, "row");
        b.setU16(tail, eod);
        for (uint16_t v = 0; v < shape_.varCount; ++v) {
            b.setU16(tail + 2 + 2u * (shape_.varCount - 1 - v), varOffsets_[v]);
        }
        b.setU16(tail + 2 + 2u * shape_.varCount, shape_.varCount);
    }
    row_.insert(row_.end(), nullMask_.begin(), nullMask_.end());
    // The length is checked again on the bytes actually built, after long-value references were
    // placed.
    if (row_.size() > maxLength_) {
        throw UsageError("the record needs " + std::to_string(row_.size()) +
                          " bytes, more than the " + std::to_string(maxLength_) +
                          " a row may take");
    }
    return row_;
}

// The result is copied out, because the packer's buffer ends with this call.
std::vector<uint8_t> packRow(const TableDefinition& definition, std::span<const Value> values,
                             LongValueStore& longValues, const FormatLayout& layout) {
    RowPacker packer(definition, layout);
    std::span<const uint8_t> row = packer.pack(values, longValues);
    return std::vector<uint8_t>(row.begin(), row.end());
}

}  // namespace jet::wr
