// The canonical CSV form of a table: a header line of column names, then one
// line per row in storage order; texts quoted with C-style escapes, binary
// data as upper-case hex, numbers as the reference dumps print them.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "jet/error.h"
#include "jet/table_definition.h"
#include "jet/value.h"

namespace jet {

class Database;

// Writes the whole table to out. On an Error, the lines before the faulty
// row have been written.
Status exportCsv(Database& database, std::string_view table, std::ostream& out);

// The header line without its line end.
std::string csvHeader(const TableDefinition& table);
// Appends one cell (nothing for Null).
void appendCsvCell(std::string& out, const Value& value);

}  // namespace jet
