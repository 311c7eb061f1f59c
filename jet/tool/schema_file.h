// Reading a schema file (JSON, see jet/create_schema.h) for the commands
// that make tables.
#pragma once

#include <string>

#include "jet/create_schema.h"
#include "jet/error.h"

namespace jettool {

// The parsed and checked schema; an Error naming the file and the cause.
jet::Expected<jet::DatabaseSchema> readSchemaFile(const std::string& path);

}  // namespace jettool
