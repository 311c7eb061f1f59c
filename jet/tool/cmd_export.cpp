// jettool export FILE TABLE: the table in the canonical CSV form.
#include "jet/csv_export.h"
#include "jet/database.h"
#include "command.h"

namespace {

int runExport(const std::vector<std::string>& arguments, jettool::Io io) {
    auto database = jet::Database::open(arguments[0]);
    if (!database) {
        return jettool::fail(io, database.error().message());
    }
    auto exported = jet::exportCsv(**database, arguments[1], io.out);
    if (!exported) {
        io.out.flush();
        return jettool::fail(io, exported.error().message());
    }
    return jettool::kExitOk;
}

}  // namespace

JETTOOL_COMMAND(exportTable, "export", "FILE TABLE", 2, runExport);
