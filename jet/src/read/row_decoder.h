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
class CodePage;

// What decoding needs of the file beyond its pages: its version's layout
// and the code page of its texts (Jet 3).
struct RowFormat {
    const FormatLayout& layout;
    const CodePage& codePage;
};

// The row's values in the definition's column order. Raises FormatError.
std::vector<Value> decodeRow(PageFile& file, const RowFormat& format,
                             const TableDefinition& table, const ByteView& row);
// The same into values, for reading row after row: values and
// offsetScratch keep their storage between calls.
void decodeRowInto(PageFile& file, const RowFormat& format, const TableDefinition& table,
                   const ByteView& row, std::vector<Value>& values,
                   std::vector<size_t>& offsetScratch);

// Whether a Jet 4 text of the column that starts with FF FE is in
// compressed form: in a column with the compression flag, and in every memo
// column (Access stores memo values compressed whatever the flag: the
// samples' memo columns without it hold such values). Elsewhere FF FE are
// the bytes of a text starting with U+FEFF.
bool compressionMarkCounts(const Column& column);

// The bytes a fixed-length type occupies (0 for the variable-length types
// and for Yes/No, which lives in the null mask).
size_t fixedTypeSize(ColumnType type);

}  // namespace jet
