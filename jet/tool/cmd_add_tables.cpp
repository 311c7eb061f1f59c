// jettool add-tables FILE SCHEMA.json: adds the tables of the schema to an
// existing Jet 4 database (one Access made too); all of them or none.
#include "jet/add_tables.h"
#include "jet/create_database.h"
#include "jet/database.h"
#include "command.h"
#include "schema_file.h"

namespace jettool {

namespace {

int runAddTables(const std::vector<std::string>& arguments, Io io) {
    jet::Expected<jet::DatabaseSchema> schema = readSchemaFile(arguments[1]);
    if (!schema) return fail(io, schema.error().message());
    auto database = jet::Database::open(arguments[0], jet::OpenMode::ReadWrite);
    if (!database) return fail(io, database.error().message());
    jet::Status added = jet::addTables(**database, *schema, jet::currentJetDate());
    if (!added) return fail(io, added.error().message());
    jet::Status closed = (*database)->close();
    if (!closed) return fail(io, closed.error().message());
    return kExitOk;
}

}  // namespace

JETTOOL_COMMAND(addTables, "add-tables", "FILE SCHEMA.json", 2, runAddTables);

}  // namespace jettool
