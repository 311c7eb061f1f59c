// Checking every index of a database against its rows: each entry's key is
// computed again from its row, and every entry that is missing, extra, out
// of order or different is reported as one line naming the table, the
// index, the index page and the row.
#pragma once

#include <string>
#include <vector>

#include "jet/error.h"

namespace jet {

class Database;

// The findings over every table of the catalog (system tables included),
// in catalog order; empty when every index is sound. An Error when the
// catalog itself cannot be read.
Expected<std::vector<std::string>> checkIndexes(Database& database);

}  // namespace jet
