// The key an index entry holds for a row: per index column a flag byte
// (0x7F a value, 0x00 null) and the value's bytes, ordered so that
// comparing keys byte by byte orders the rows; a descending column has
// every byte of its part inverted.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "jet/format.h"
#include "jet/table_definition.h"
#include "jet/value.h"

namespace jet {

namespace index_key {
inline constexpr uint8_t kValueFlag = 0x7F;
inline constexpr uint8_t kNullFlag = 0x00;
}  // namespace index_key

// The key of a row (its values in the definition's column order) for the
// index. Raises UsageError for a column type no index can hold. exact, when
// given, is set false when a text held a character the sort order's code
// tables lack (its key is then a stand-in that sorts the same way as far as
// the known characters go).
std::vector<uint8_t> encodeIndexKey(const TableDefinition& table, const RealIndex& index,
                                    std::span<const Value> row, JetVersion version,
                                    bool* exact = nullptr);

// The same into key (its content replaced, its storage kept), for keys
// computed row after row.
void encodeIndexKeyInto(std::vector<uint8_t>& key, const TableDefinition& table,
                        const RealIndex& index, std::span<const Value> row, JetVersion version,
                        bool* exact = nullptr);

// Appends the bytes of one value, ascending, after its flag byte (not
// written here); for text the sort order's codes. False when the key is a
// stand-in (see encodeIndexKey).
bool appendKeyValue(std::vector<uint8_t>& key, const Column& column, const Value& value,
                    JetVersion version);

// Whether every column of the index is null in the row (such rows have no
// entry in an index that ignores nulls).
bool allIndexColumnsNull(const TableDefinition& table, const RealIndex& index,
                         std::span<const Value> row);

}  // namespace jet
