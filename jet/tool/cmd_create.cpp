// jettool create FILE SCHEMA.json: a new Jet 4 database with the tables of
// the schema (replacing FILE if it exists).
#include "jet/create_database.h"
#include "command.h"
#include "schema_file.h"

namespace jettool {

namespace {

int runCreate(const std::vector<std::string>& arguments, Io io) {
    jet::Expected<jet::DatabaseSchema> schema = readSchemaFile(arguments[1]);
    if (!schema) return fail(io, schema.error().message());
    jet::Status created = jet::createDatabase(arguments[0], *schema);
    if (!created) return fail(io, created.error().message());
    return kExitOk;
}

}  // namespace

JETTOOL_COMMAND(create, "create", "FILE SCHEMA.json", 2, runCreate);

}  // namespace jettool
