// What a write relies on, checked before it changes anything, so that a
// refused write leaves every byte of the file as it was. New pages go to
// the end of the file: no usage map of any table, index or memo/OLE column
// may claim a page there already, or the new pages would be taken for that
// owner's and its rows lost to a reader. The checks read definitions and
// map rows, not the tables' rows: a recordset runs them once when it first
// writes, then only what each write touches.
#pragma once

#include <string_view>

#include "jet/format.h"
#include "jet/table_definition.h"

namespace jet {
class Database;
class PageFile;
}  // namespace jet

namespace jet::wr {

// The table a write goes into: its definition, its usage maps (the table's,
// the free space map's, every index's and long value map's) and the pages
// its free space map offers, each a data page of the table. Raises
// FormatError.
void checkWrittenTable(PageFile& file, const FormatLayout& layout, const TableDefinition& table);

// The whole file as a write needs it: whole pages, the written tables
// (checkWrittenTable, in the order given), the map of free pages against
// the length (read/structure_check.h), then every other table's definition and maps, none claiming
// a page past the end. Raises FormatError; a fault of another table names
// that table ("table 'X': ...").
void checkFileForWrite(Database& database, std::initializer_list<const TableDefinition*> written);

}  // namespace jet::wr
