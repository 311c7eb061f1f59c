// The connection strings of an installation's two databases, and the file a
// connection string names. instPath ends with a backslash, so the data
// source carries two before the file name ("C:\Inst\\Quorvanta.mdb"); the
// file system reads that like the single-separator form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shiftwell::migration {

inline constexpr char kOldDatabaseName[] = "Quorvanta.mdb";
inline constexpr char kNewDatabaseName[] = "QuorvantaNew.mdb";

std::string oldDatabaseConnectionString(const std::string& instPath);
std::string newDatabaseConnectionString(const std::string& instPath);

// The value of the "Data Source" key (keys without regard to case), or
// nothing when the string has none.
std::optional<std::string> dataSourceOf(std::string_view connectionString);

}  // namespace shiftwell::migration
