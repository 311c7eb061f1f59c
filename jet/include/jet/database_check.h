// Checking a whole database, as an integrity check should: every table's
// definition against its columns and indexes, every data page (row slots,
// row bounds, moved rows, each row decoded against its table's columns,
// long values followed to their end), every usage map against the pages
// it claims, the row counts and AutoNumber counters against the rows, and
// every index against the rows (jet/index_check.h).
#pragma once

#include <string>
#include <vector>

#include "jet/error.h"

namespace jet {

class Database;

// One line per finding, naming the table, the page or structure and the
// cause, in catalog order; empty when the file is sound. An Error when the
// catalog itself cannot be read.
Expected<std::vector<std::string>> checkDatabase(Database& database);

}  // namespace jet
