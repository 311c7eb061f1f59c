// Packs a record into the bytes of a Jet 4 row, as Access lays it out:
// column count, the fixed-length area, the variable-length data, the end
// offset, the variable offsets (last first), their count and the null mask.
// Memo and OLE values go inline when the row has room, otherwise into
// long-value rows that the caller's store writes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "jet/format.h"
#include "jet/table_definition.h"
#include "jet/value.h"

namespace jet::wr {

// Where long values that do not stay in the row are written.
class LongValueStore {
public:
    virtual ~LongValueStore() = default;
    // One long-value row holding all of data; returns its row pointer.
    virtual uint32_t storeSingle(const Column& column, std::span<const uint8_t> data) = 0;
    // A chain of rows, each starting with the pointer to the next one;
    // returns the pointer to the first.
    virtual uint32_t storeChain(const Column& column, std::span<const uint8_t> data) = 0;
};

// Longest row (and long-value row) a data page can take.
uint32_t maxRowLength(const FormatLayout& layout);

// Packs the records of one table, one after another, reusing its buffers.
class RowPacker {
public:
    // The definition must outlive the packer.
    RowPacker(const TableDefinition& definition, const FormatLayout& layout);

    // values[i] belongs to definition.columns[i] and already has the
    // column's kind (or is Null). The row's bytes stay valid until the next
    // call. Raises UsageError naming the column when a value does not fit
    // its column, or the row does not fit a page.
    std::span<const uint8_t> pack(std::span<const Value> values, LongValueStore& longValues);

    // The layout of the table's rows.
    struct Shape {
        uint16_t columnCount = 0;
        uint32_t fixedSize = 0;
        uint16_t varCount = 0;
        bool hasVarArea = false;
    };
    // A value's stored bytes, in data_.
    struct Cell {
        const Column* column = nullptr;
        bool null = true;
        uint32_t start = 0;  // stored bytes (of a long value: its content)
        uint32_t size = 0;
        bool inlineLong = true;
        bool inRow = false;  // a fixed-size value already in the row's fixed area
    };

private:
    void encodeCell(Cell& cell, const Value& value);
    void placeLongValues();
    uint32_t rowLength() const;
    void appendLongValueReference(const Cell& cell, LongValueStore& store);
    std::span<const uint8_t> bytesOf(const Cell& cell) const;

    const TableDefinition& def_;
    uint32_t maxLength_;
    Shape shape_;
    std::vector<Cell> cells_;
    std::vector<uint8_t> data_;
    std::u16string units_;
    std::vector<uint8_t> row_;
    std::vector<uint8_t> nullMask_;
    std::vector<const Cell*> byVarIndex_;
    std::vector<uint16_t> varOffsets_;
};

// One record packed on its own (see RowPacker::pack).
std::vector<uint8_t> packRow(const TableDefinition& definition, std::span<const Value> values,
                             LongValueStore& longValues, const FormatLayout& layout);

}  // namespace jet::wr
