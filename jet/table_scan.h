// The rows of a table in storage order: the table's data pages by ascending
// page number, on each page its row slots in order, passing over deleted
// slots and pointers to moved rows (a moved row is met where its data lives).
#pragma once

#include <vector>

#include "jet/format.h"
#include "jet/recordset.h"
#include "jet/table_definition.h"

namespace jet {

class PageFile;

// Raises FormatError.
std::vector<RowLocation> listRows(PageFile& file, const FormatLayout& layout,
                                  const TableDefinition& table);

}  // namespace jet
