#include "jet/write_row_packer.h"

#include <algorithm>
#include <string>

#include "jet/error.h"
#include "jet/format.h"
#include "jet/write_bytes.h"
#include "jet/write_data_page.h"
#include "jet/write_text.h"

namespace jet::wr {

namespace {

constexpr uint32_t kInlineLongValueLimit = 1024;

bool isLongValue(ColumnType type) { return type == ColumnType::Memo || type == ColumnType::Ole; }

[[noreturn]] void refuse(const Column& column, const std::string& cause) {
    throw FormatError("column " + column.name + ": " + cause);
}

// Appends the stored bytes of a non-null value of a fixed-size type.
void appendFixed(const Column& column, const Value& value, std::vector<uint8_t>& out) {
    size_t at = out.size();
    auto grow = [&out, at](size_t n) {
        out.resize(at + n, 0);
        return std::span<uint8_t>(out).subspan(at);
    };
    switch (column.type) {
        case ColumnType::Byte: put8(grow(1), 0, value.asByte()); break;
        case ColumnType::Integer: put16(grow(2), 0, static_cast<uint16_t>(value.asInteger())); break;
        case ColumnType::Long: put32(grow(4), 0, static_cast<uint32_t>(value.asLong())); break;
        case ColumnType::Currency:
            put64(grow(8), 0, static_cast<uint64_t>(value.asCurrency().units));
            break;
        case ColumnType::Single: putF32(grow(4), 0, value.asSingle()); break;
        case ColumnType::Double: putF64(grow(8), 0, value.asDouble()); break;
        case ColumnType::DateTime: putF64(grow(8), 0, value.asDateTime().days); break;
        case ColumnType::Guid:
            out.insert(out.end(), value.asGuid().bytes.begin(), value.asGuid().bytes.end());
            break;
        case ColumnType::Numeric: {
            // A sign byte, then the magnitude as four little-endian 32-bit
            // words, the most significant first.
            const Decimal& d = value.asDecimal();
            std::span<uint8_t> n = grow(17);
            n[0] = d.negative ? 0x80 : 0x00;
            put32(n, 1, static_cast<uint32_t>(d.high >> 32));
            put32(n, 5, static_cast<uint32_t>(d.high));
            put32(n, 9, static_cast<uint32_t>(d.low >> 32));
            put32(n, 13, static_cast<uint32_t>(d.low));
            break;
        }
        default:
            refuse(column, std::string("cannot write values of type ") +
                               std::string(columnTypeName(column.type)));
    }
}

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

uint32_t cellStoredSize(const RowPacker::Cell& cell) {
    if (cell.null) return 0;
    if (!isLongValue(cell.column->type)) return cell.size;
    return long_value::kReferenceSize + (cell.inlineLong ? cell.size : 0);
}

}  // namespace

uint32_t maxRowLength(uint32_t pageSize) { return pageSize - data_page::kFirstSlotOffset - 2; }

RowPacker::RowPacker(const TableDefinition& definition, uint32_t pageSize)
    : def_(definition), maxLength_(maxRowLength(pageSize)), shape_(shapeOf(definition)) {}

std::span<const uint8_t> RowPacker::bytesOf(const Cell& cell) const {
    return std::span<const uint8_t>(data_).subspan(cell.start, cell.size);
}

void RowPacker::encodeCell(Cell& cell, const Value& value) {
    const Column& column = *cell.column;
    cell.start = static_cast<uint32_t>(data_.size());
    switch (column.type) {
        case ColumnType::Text:
        case ColumnType::Memo:
            if (!utf8ToUtf16(value.asText(), units_)) refuse(column, "the text is not valid UTF-8");
            if (column.type == ColumnType::Text && units_.size() * 2 > column.length) {
                refuse(column, "a text of " + std::to_string(units_.size()) +
                                   " characters is longer than the column's " +
                                   std::to_string(column.length / 2));
            }
            appendEncodedText(units_, column.compressedUnicode, data_);
            break;
        case ColumnType::Binary:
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
        default: appendFixed(column, value, data_);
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
    while (rowLength() > maxLength_) {
        Cell* largest = nullptr;
        for (Cell& cell : cells_) {
            if (!cell.null && isLongValue(cell.column->type) && cell.inlineLong &&
                (largest == nullptr || cell.size > largest->size)) {
                largest = &cell;
            }
        }
        if (largest == nullptr) {
            throw FormatError("the record needs " + std::to_string(rowLength()) +
                              " bytes, more than the " + std::to_string(maxLength_) +
                              " a row may take");
        }
        largest->inlineLong = false;
    }
}

void RowPacker::appendLongValueReference(const Cell& cell, LongValueStore& store) {
    if (cell.size > long_value::kLengthMask) refuse(*cell.column, "the value is too long");
    size_t at = row_.size();
    row_.resize(at + long_value::kReferenceSize, 0);
    std::span<uint8_t> ref = std::span<uint8_t>(row_).subspan(at);
    if (cell.inlineLong) {
        put32(ref, 0, cell.size | long_value::kInlineFlag);
        std::span<const uint8_t> bytes = bytesOf(cell);
        row_.insert(row_.end(), bytes.begin(), bytes.end());
    } else if (cell.size <= maxLength_) {
        put32(ref, 0, cell.size | long_value::kSinglePageFlag);
        put32(ref, long_value::kPointerOffset, store.storeSingle(*cell.column, bytesOf(cell)));
    } else {
        put32(ref, 0, cell.size);
        put32(ref, long_value::kPointerOffset, store.storeChain(*cell.column, bytesOf(cell)));
    }
}

std::span<const uint8_t> RowPacker::pack(std::span<const Value> values,
                                         LongValueStore& longValues) {
    cells_.assign(def_.columns.size(), Cell());
    data_.clear();
    for (size_t i = 0; i < def_.columns.size(); ++i) {
        Cell& cell = cells_[i];
        cell.column = &def_.columns[i];
        cell.null = i >= values.size() || values[i].isNull();
        if (!cell.null && cell.column->type != ColumnType::Boolean) {
            encodeCell(cell, values[i]);
        }
    }
    placeLongValues();

    row_.assign(2 + shape_.fixedSize, 0);
    put16(row_, 0, shape_.columnCount);
    nullMask_.assign((shape_.columnCount + 7) / 8, 0);
    varOffsets_.assign(shape_.varCount, 0);
    byVarIndex_.assign(shape_.varCount, nullptr);

    for (size_t i = 0; i < cells_.size(); ++i) {
        const Cell& cell = cells_[i];
        const Column& column = *cell.column;
        bool bit = !cell.null;
        if (column.type == ColumnType::Boolean) bit = !cell.null && values[i].asBoolean();
        if (bit) nullMask_[column.number / 8] |= static_cast<uint8_t>(1u << (column.number % 8));
        if (column.type == ColumnType::Boolean) continue;
        if (column.isFixedLength()) {
            if (!cell.null) {
                size_t n = std::min<size_t>(cell.size, column.length);
                std::copy_n(data_.begin() + cell.start, n, row_.begin() + 2 + column.fixedOffset);
            }
        } else {
            byVarIndex_[column.varIndex] = &cell;
        }
    }
    if (shape_.hasVarArea) {
        for (uint16_t v = 0; v < shape_.varCount; ++v) {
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
        row_.resize(tail + 2 + 2u * shape_.varCount + 2);
        std::span<uint8_t> b(row_);
        put16(b, tail, eod);
        for (uint16_t v = 0; v < shape_.varCount; ++v) {
            put16(b, tail + 2 + 2u * (shape_.varCount - 1 - v), varOffsets_[v]);
        }
        put16(b, tail + 2 + 2u * shape_.varCount, shape_.varCount);
    }
    row_.insert(row_.end(), nullMask_.begin(), nullMask_.end());
    if (row_.size() > maxLength_) {
        throw FormatError("the record needs " + std::to_string(row_.size()) +
                          " bytes, more than the " + std::to_string(maxLength_) +
                          " a row may take");
    }
    return row_;
}

std::vector<uint8_t> packRow(const TableDefinition& definition, std::span<const Value> values,
                             LongValueStore& longValues, uint32_t pageSize) {
    RowPacker packer(definition, pageSize);
    std::span<const uint8_t> row = packer.pack(values, longValues);
    return std::vector<uint8_t>(row.begin(), row.end());
}

}  // namespace jet::wr
