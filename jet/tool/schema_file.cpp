#include "schema_file.h"

#include <fstream>
#include <sstream>

#include "command.h"

namespace jettool {

jet::Expected<jet::DatabaseSchema> readSchemaFile(const std::string& path) {
    std::ifstream in(filePath(path), std::ios::binary);
    if (!in) return jet::Error(path + ": cannot open the schema file");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return jet::Error(path + ": cannot read the schema file");
    return jet::parseSchemaJson(text.str(), path);
}

}  // namespace jettool
