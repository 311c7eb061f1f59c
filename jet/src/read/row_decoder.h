// Row decoding: the column count, the fixed-length area, the variable-length
// columns found through the offset table at the row's end, and the null
// mask (whose bits are also the values of Yes/No columns).
#pragma once

#include <vector>

#include "read/byte_view.h"
#include "jet/format.h"
#include "jet/table_definition.h"
#include "jet/value.h"

namespace jet {

class PageFile;

// The row's values in the definition's column order. Raises FormatError.
std::vector<Value> decodeRow(PageFile& file, const FormatLayout& layout,
                             const TableDefinition& table, const ByteView& row);
// The same into values, for reading row after row: values and
// offsetScratch keep their storage between calls.
void decodeRowInto(PageFile& file, const FormatLayout& layout, const TableDefinition& table,
                   const ByteView& row, std::vector<Value>& values,
                   std::vector<size_t>& offsetScratch);

// The bytes a fixed-length type occupies (0 for the variable-length types
// and for Yes/No, which lives in the null mask).
size_t fixedTypeSize(ColumnType type);

}  // namespace jet
