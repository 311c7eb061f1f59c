// jettool check FILE: the whole file (definitions, data pages, usage maps,
// row counts, every index against its rows); one line per finding, exit 1
// when there is any, nothing printed when all is sound.
#include "jet/database.h"
#include "jet/database_check.h"
#include "command.h"

namespace {

int runCheck(const std::vector<std::string>& arguments, jettool::Io io) {
    auto database = jet::Database::open(arguments[0]);
    if (!database) {
        return jettool::fail(io, database.error().message());
    }
    auto findings = jet::checkDatabase(**database);
    if (!findings) {
        return jettool::fail(io, findings.error().message());
    }
    for (const auto& finding : *findings) {
        io.out << (*database)->path() << ": " << finding << '\n';
    }
    return findings->empty() ? jettool::kExitOk : jettool::kExitFailure;
}

}  // namespace

JETTOOL_COMMAND(check, "check", "FILE", 1, runCheck);
