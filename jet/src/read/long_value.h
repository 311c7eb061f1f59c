// Memo and OLE values: a 12-byte reference in the row, the data inline after
// it, in one row of a long value page, or in a chain of such rows.
#pragma once

#include "read/byte_view.h"
#include "jet/format.h"
#include "jet/value.h"

namespace jet {

class PageFile;

// The bytes the reference at the start of field names. Raises FormatError
// for a reference that contradicts the file: data outside the row or the
// page, a row that is not on a long-value page, a single row of another
// length, a chain that loops, ends early or goes on past the length, a
// length past the file's size.
Bytes readLongValue(PageFile& file, const FormatLayout& layout, const ByteView& field);

}  // namespace jet
