// Adding tables to an existing Jet 4 database, one Access made or one this
// engine made: each table's definition, usage maps and empty index roots
// on new pages, its row in the catalog (MSysObjects), and the permissions
// that the Tables container passes on to new tables (MSysACEs), in one
// write transaction that keeps the indexes of those system tables current.
#pragma once

#include "jet/create_schema.h"
#include "jet/database.h"
#include "jet/error.h"

namespace jet {

// Adds the schema's tables (columns, primary key, indexes) to the open,
// writable database, all of them or none. An Error names the file and the
// cause; its kind says whose it is: Usage for an invalid schema, a name the
// catalog already holds or a database open read-only, Damage for a catalog
// or system table that contradicts the format, Io for the system. The file
// is then unchanged. now is the creation date written to the catalog (days
// since 1899-12-30).
Status addTables(Database& database, const DatabaseSchema& schema, double now);

}  // namespace jet
