// jettool tables FILE: the user tables, one a line, in catalog order.
#include "jet/database.h"
#include "command.h"

namespace {

int runTables(const std::vector<std::string>& arguments, jettool::Io io) {
    auto database = jet::Database::open(arguments[0]);
    if (!database) {
        return jettool::fail(io, database.error().message());
    }
    auto names = (*database)->userTableNames();
    if (!names) {
        return jettool::fail(io, names.error().message());
    }
    for (const auto& name : *names) {
        io.out << name << '\n';
    }
    return jettool::kExitOk;
}

}  // namespace

JETTOOL_COMMAND(tables, "tables", "FILE", 1, runTables);
