// Access databases with records, as the world and the tests lay them out:
// a file made from a schema with our engine, then filled table by table
// through recordsets (AddNew / Update).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "jet/create_schema.h"
#include "jet/value.h"

namespace world {

// One record: values by column name; columns not named stay Null.
using Record = std::vector<std::pair<std::string, jet::Value>>;

struct TableRecords {
    std::string table;
    std::vector<Record> records;
};

// Creates the database at the host path (replacing a file there) and adds
// the records. Throws std::runtime_error naming the file and the cause.
void writeDatabase(const std::filesystem::path& hostPath, const jet::DatabaseSchema& schema,
                   const std::vector<TableRecords>& tables);

// A Jet date: days since 1899-12-30, the fraction of the day after the sign.
jet::Value jetDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The orders of an installation's old Quorvanta.MDB (serial varies them):
// midnight and non-midnight dates, an empty CreationDate, Null values,
// texts with letters outside ASCII.
std::vector<Record> worldOrders(int serial);

// The old-layout database of an installation, with worldOrders(serial) and
// its accounts.
void writeOldDatabase(const std::filesystem::path& hostPath, int serial);

}  // namespace world
