// Packs a record into the bytes of a Jet 4 row, as Access lays it out:
// column count, the fixed-length area, the variable-length data, the end
// offset, the variable offsets (last first), their count and the null mask.
// Memo and OLE values go inline when the row has room, otherwise into
// long-value rows that the caller's store writes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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

// Longest row (and long-value row) a page of that size can take.
uint32_t maxRowLength(uint32_t pageSize);

// values[i] belongs to definition.columns[i] and already has the column's
// kind (or is Null). Raises FormatError naming the column when a value
// does not fit its column, or the row does not fit a page.
std::vector<uint8_t> packRow(const TableDefinition& definition, std::span<const Value> values,
                             LongValueStore& longValues, uint32_t pageSize);

}  // namespace jet::wr
