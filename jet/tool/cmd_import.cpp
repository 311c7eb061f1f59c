// jettool import FILE TABLE CSV: appends the rows of a CSV file in the
// canonical form (as jettool export writes it) to a table; all or nothing.
#include <fstream>
#include <vector>

#include "jet/database.h"
#include "command.h"
#include "jet/csv_import.h"

namespace jettool {

namespace {

int runImport(const std::vector<std::string>& arguments, Io io) {
    const std::string& file = arguments[0];
    const std::string& table = arguments[1];
    const std::string& csvPath = arguments[2];
    std::ifstream csv;
    std::vector<char> buffer(256 * 1024);  // fewer, larger reads of the CSV file
    csv.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    csv.open(filePath(csvPath), std::ios::binary);
    if (!csv) return fail(io, csvPath + ": cannot open the CSV file");
    auto database = jet::Database::open(file, jet::OpenMode::ReadWrite);
    if (!database) return fail(io, database.error().message());
    jet::Expected<uint64_t> imported = jet::importCsv(**database, table, csv, csvPath);
    if (!imported) return fail(io, imported.error().message());
    jet::Status closed = (*database)->close();
    if (!closed) return fail(io, closed.error().message());
    return kExitOk;
}

}  // namespace

JETTOOL_COMMAND(import, "import", "FILE TABLE CSV", 3, runImport);

}  // namespace jettool
