// Creating a Jet 4 database file from a schema: the header page, the
// free-page map, the system tables with the catalog rows that readers need,
// and an empty table of each schema table (without indexes, so that every
// table can be written by this engine).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jet/create_schema.h"
#include "jet/error.h"

namespace jet {

// The whole file in memory. now is the creation date (days since
// 1899-12-30), written to the header and the catalog.
std::vector<uint8_t> buildDatabaseImage(const DatabaseSchema& schema, double now);

// Creates the file (replacing one of that name): writes a temporary file
// beside it, flushes it to disk and renames it, so that the path holds
// either the earlier file or the complete new one.
Status createDatabase(const std::string& path, const DatabaseSchema& schema);

// The current local time as a Jet date.
double currentJetDate();

}  // namespace jet
