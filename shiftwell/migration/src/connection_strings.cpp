/*
 * Builds the Jet OLE DB connection strings for an installation's old and new database files, and
 * reads the Data Source value back out of any such string. Both builders share one provider prefix
 * and one locking-mode suffix, and differ only in the file name.
 */
#include "shiftwell/migration/connection_strings.h"

#include "platform/win_path.h"

namespace shiftwell::migration {
namespace {

constexpr char kProviderAndSource[] = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=";
constexpr char kLockingMode[] = ";Jet OLEDB:Database Locking Mode=0";

}  // namespace

std::string oldDatabaseConnectionString(const std::string& instPath) {
    // A backslash is put between instPath and the file name before the security and locking
    // settings are appended.
    return kProviderAndSource + instPath + "\\Quorvanta.mdb;Persist Security Info=False" +
           kLockingMode;
}

std::string newDatabaseConnectionString(const std::string& instPath) {
    return kProviderAndSource + instPath + "\\QuorvantaNew.mdb;Persist Security Info=False" +
           kLockingMode;
}

std::optional<std::string> dataSourceOf(std::string_view connectionString) {
    std::size_t from = 0;
    // Using <= lets the last pair be checked even without a trailing semicolon. On empty input the
    // one pass sees an empty pair and the result is nullopt.
    while (from <= connectionString.size()) {
        std::size_t end = connectionString.find(';', from);
        if (end == std::string_view::npos) end = connectionString.size();
        const std::string_view pair = connectionString.substr(from, end - from);
        const std::size_t equals = pair.find('=');
        // The key is trimmed and compared case-insensitively, and the first match wins. For
        // example, "X=1; data source = C:\a.mdb ;Y=2" yields "C:\a.mdb".
        if (equals != std::string_view::npos &&
            platform::equalsNoCase(platform::trimBlanks(pair.substr(0, equals)), "Data Source")) {
            return std::string(platform::trimBlanks(pair.substr(equals + 1)));
        }
        from = end + 1;
    }
    return std::nullopt;
}

}  // namespace shiftwell::migration
