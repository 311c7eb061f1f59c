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

// The stored bytes of a non-null value of a fixed-size type.
std::vector<uint8_t> encodeFixed(const Column& column, const Value& value) {
    std::vector<uint8_t> out(8, 0);
    std::span<uint8_t> b(out);
    switch (column.type) {
        case ColumnType::Byte: out.resize(1); put8(b, 0, value.asByte()); break;
        case ColumnType::Integer:
            out.resize(2);
            put16(b, 0, static_cast<uint16_t>(value.asInteger()));
            break;
        case ColumnType::Long:
            out.resize(4);
            put32(b, 0, static_cast<uint32_t>(value.asLong()));
            break;
        case ColumnType::Currency: put64(b, 0, static_cast<uint64_t>(value.asCurrency().units)); break;
        case ColumnType::Single: out.resize(4); putF32(b, 0, value.asSingle()); break;
        case ColumnType::Double: putF64(b, 0, value.asDouble()); break;
        case ColumnType::DateTime: putF64(b, 0, value.asDateTime().days); break;
        case ColumnType::Guid: out.assign(value.asGuid().bytes.begin(), value.asGuid().bytes.end()); break;
        case ColumnType::Numeric: {
            // A sign byte, then the magnitude as four little-endian 32-bit
            // words, the most significant first.
            const Decimal& d = value.asDecimal();
            out.assign(17, 0);
            std::span<uint8_t> n(out);
            n[0] = d.negative ? 0x80 : 0x00;
            put32(n, 1, static_cast<uint32_t>(d.high >> 32));
            put32(n, 5, static_cast<uint32_t>(d.high));
            put32(n, 9, static_cast<uint32_t>(d.low >> 32));
            put32(n, 13, static_cast<uint32_t>(d.low));
            break;
        }
        default: refuse(column, std::string("cannot write values of type ") +
                                    std::string(columnTypeName(column.type)));
    }
    return out;
}

std::vector<uint8_t> encodeVariable(const Column& column, const Value& value) {
    switch (column.type) {
        case ColumnType::Text:
        case ColumnType::Memo: {
            std::u16string units;
            if (!utf8ToUtf16(value.asText(), units)) refuse(column, "the text is not valid UTF-8");
            if (column.type == ColumnType::Text && units.size() * 2 > column.length) {
                refuse(column, "a text of " + std::to_string(units.size()) +
                                   " characters is longer than the column's " +
                                   std::to_string(column.length / 2));
            }
            return encodeText(units, column.compressedUnicode);
        }
        case ColumnType::Binary:
            if (value.asBinary().size() > column.length) {
                refuse(column, "a value of " + std::to_string(value.asBinary().size()) +
                                   " bytes is longer than the column's " +
                                   std::to_string(column.length));
            }
            return value.asBinary();
        case ColumnType::Ole: return value.asBinary();
        default: return encodeFixed(column, value);
    }
}

struct Cell {
    const Column* column = nullptr;
    bool null = true;
    std::vector<uint8_t> data;  // stored bytes (of a long value: its content)
    bool inlineLong = true;
};

uint32_t cellStoredSize(const Cell& cell) {
    if (cell.null) return 0;
    if (!isLongValue(cell.column->type)) return static_cast<uint32_t>(cell.data.size());
    return long_value::kReferenceSize + (cell.inlineLong ? static_cast<uint32_t>(cell.data.size()) : 0);
}

struct Shape {
    uint16_t columnCount = 0;
    uint32_t fixedSize = 0;
    uint16_t varCount = 0;
    bool hasVarArea = false;
};

Shape shapeOf(const TableDefinition& def) {
    Shape s;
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

uint32_t rowLength(const Shape& shape, const std::vector<Cell>& cells) {
    uint32_t length = 2 + shape.fixedSize + (shape.columnCount + 7) / 8;
    if (shape.hasVarArea) {
        length += 2 + 2u * shape.varCount + 2;
        for (const Cell& cell : cells) {
            if (!cell.column->isFixedLength()) length += cellStoredSize(cell);
        }
    }
    return length;
}

// Moves long values out of the row, largest first, until the row fits.
void placeLongValues(const Shape& shape, std::vector<Cell>& cells, uint32_t maxLength) {
    for (Cell& cell : cells) {
        if (!cell.null && isLongValue(cell.column->type) && cell.data.size() > kInlineLongValueLimit) {
            cell.inlineLong = false;
        }
    }
    while (rowLength(shape, cells) > maxLength) {
        Cell* largest = nullptr;
        for (Cell& cell : cells) {
            if (!cell.null && isLongValue(cell.column->type) && cell.inlineLong &&
                (largest == nullptr || cell.data.size() > largest->data.size())) {
                largest = &cell;
            }
        }
        if (largest == nullptr) {
            throw FormatError("the record needs " + std::to_string(rowLength(shape, cells)) +
                              " bytes, more than the " + std::to_string(maxLength) +
                              " a row may take");
        }
        largest->inlineLong = false;
    }
}

std::vector<uint8_t> longValueReference(const Cell& cell, LongValueStore& store, uint32_t maxLength) {
    const auto size = static_cast<uint32_t>(cell.data.size());
    if (size > long_value::kLengthMask) refuse(*cell.column, "the value is too long");
    std::vector<uint8_t> out(long_value::kReferenceSize, 0);
    std::span<uint8_t> b(out);
    if (cell.inlineLong) {
        put32(b, 0, size | long_value::kInlineFlag);
        out.insert(out.end(), cell.data.begin(), cell.data.end());
    } else if (size <= maxLength) {
        put32(b, 0, size | long_value::kSinglePageFlag);
        put32(b, long_value::kPointerOffset, store.storeSingle(*cell.column, cell.data));
    } else {
        put32(b, 0, size);
        put32(b, long_value::kPointerOffset, store.storeChain(*cell.column, cell.data));
    }
    return out;
}

}  // namespace

uint32_t maxRowLength(uint32_t pageSize) { return pageSize - data_page::kFirstSlotOffset - 2; }

std::vector<uint8_t> packRow(const TableDefinition& def, std::span<const Value> values,
                             LongValueStore& longValues, uint32_t pageSize) {
    const uint32_t maxLength = maxRowLength(pageSize);
    Shape shape = shapeOf(def);
    std::vector<Cell> cells(def.columns.size());
    for (size_t i = 0; i < def.columns.size(); ++i) {
        Cell& cell = cells[i];
        cell.column = &def.columns[i];
        cell.null = i >= values.size() || values[i].isNull();
        if (!cell.null && cell.column->type != ColumnType::Boolean) {
            cell.data = encodeVariable(*cell.column, values[i]);
        }
    }
    placeLongValues(shape, cells, maxLength);

    std::vector<uint8_t> row(2 + shape.fixedSize, 0);
    put16(row, 0, shape.columnCount);
    std::vector<uint8_t> nullMask((shape.columnCount + 7) / 8, 0);
    std::vector<uint16_t> varOffsets(shape.varCount, 0);
    std::vector<const Cell*> byVarIndex(shape.varCount, nullptr);

    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const Column& column = *cell.column;
        bool bit = !cell.null;
        if (column.type == ColumnType::Boolean) bit = !cell.null && values[i].asBoolean();
        if (bit) nullMask[column.number / 8] |= static_cast<uint8_t>(1u << (column.number % 8));
        if (column.type == ColumnType::Boolean) continue;
        if (column.isFixedLength()) {
            if (!cell.null) {
                size_t n = std::min<size_t>(cell.data.size(), column.length);
                std::copy_n(cell.data.begin(), n, row.begin() + 2 + column.fixedOffset);
            }
        } else {
            byVarIndex[column.varIndex] = &cell;
        }
    }
    if (shape.hasVarArea) {
        for (uint16_t v = 0; v < shape.varCount; ++v) {
            varOffsets[v] = static_cast<uint16_t>(row.size());
            const Cell* cell = byVarIndex[v];
            if (cell == nullptr || cell->null) continue;
            if (isLongValue(cell->column->type)) {
                std::vector<uint8_t> ref = longValueReference(*cell, longValues, maxLength);
                row.insert(row.end(), ref.begin(), ref.end());
            } else {
                row.insert(row.end(), cell->data.begin(), cell->data.end());
            }
        }
        auto eod = static_cast<uint16_t>(row.size());
        size_t tail = row.size();
        row.resize(tail + 2 + 2u * shape.varCount + 2);
        std::span<uint8_t> b(row);
        put16(b, tail, eod);
        for (uint16_t v = 0; v < shape.varCount; ++v) {
            put16(b, tail + 2 + 2u * (shape.varCount - 1 - v), varOffsets[v]);
        }
        put16(b, tail + 2 + 2u * shape.varCount, shape.varCount);
    }
    row.insert(row.end(), nullMask.begin(), nullMask.end());
    if (row.size() > maxLength) {
        throw FormatError("the record needs " + std::to_string(row.size()) +
                          " bytes, more than the " + std::to_string(maxLength) + " a row may take");
    }
    return row;
}

}  // namespace jet::wr
