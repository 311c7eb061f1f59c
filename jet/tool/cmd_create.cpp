// jettool create FILE SCHEMA.json: a new Jet 4 database with the tables of
// the schema (replacing FILE if it exists).
#include <fstream>
#include <sstream>

#include "jet/create_database.h"
#include "jet/create_schema.h"
#include "command.h"

namespace jettool {

namespace {

int runCreate(const std::vector<std::string>& arguments, Io io) {
    const std::string& file = arguments[0];
    const std::string& schemaPath = arguments[1];
    std::ifstream in(schemaPath, std::ios::binary);
    if (!in) return fail(io, schemaPath + ": cannot open the schema file");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return fail(io, schemaPath + ": cannot read the schema file");
    jet::Expected<jet::DatabaseSchema> schema = jet::parseSchemaJson(text.str(), schemaPath);
    if (!schema) return fail(io, schema.error().message());
    jet::Status created = jet::createDatabase(file, *schema);
    if (!created) return fail(io, created.error().message());
    return kExitOk;
}

}  // namespace

JETTOOL_COMMAND(create, "create", "FILE SCHEMA.json", 2, runCreate);

}  // namespace jettool
