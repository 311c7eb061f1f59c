// A recordset over one table, in the manner of an ADO recordset: rows in
// storage order (data pages by ascending number, on each page its row slots
// in order), a current record, field values by column name.
//
// The read side lives in recordset.cpp; the write operations (deleteCurrent,
// addNew, setField, update) in write_recordset.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/error.h"
#include "jet/table_definition.h"
#include "jet/value.h"

namespace jet {

class Database;

// ADO's lock types: read-only recordsets refuse the write operations.
enum class LockType { ReadOnly, Pessimistic, Optimistic };

// Where a row's data lives: a data page and a slot on it.
struct RowLocation {
    uint32_t page = 0;
    uint16_t slot = 0;
    friend bool operator==(const RowLocation&, const RowLocation&) = default;
};

class Recordset {
public:
    Recordset() = default;  // closed
    Recordset(Recordset&&) noexcept = default;
    Recordset& operator=(Recordset&&) noexcept = default;

    bool isOpen() const { return database_ != nullptr; }
    const TableDefinition& definition() const { return definition_; }
    LockType lockType() const { return lock_; }
    size_t recordCount() const { return rows_.size(); }

    // True when there is no current record.
    bool eof() const { return !isOpen() || current_ >= rows_.size(); }
    // Positions on the first record (stays at EOF when there is none).
    Status moveFirst();
    // Moves to the next record; an Error at EOF.
    Status moveNext();

    // The value of that column (without regard to case) in the current record.
    Expected<Value> field(std::string_view column);
    // All values of the current record, in column-number order.
    Expected<std::vector<Value>> currentValues();

    // Removes the current record at once; the position stays on it until
    // the next move.
    Status deleteCurrent();
    // Starts a new record: every column Null until set.
    Status addNew();
    // Sets a column of the record being added.
    Status setField(std::string_view column, Value value);
    // Stores the record being added.
    Status update();

    // Ends the recordset (abandons a record being added).
    void close();

private:
    friend class Database;
    Recordset(Database& database, TableDefinition definition, std::vector<RowLocation> rows,
              LockType lock);
    Status loadCurrent();
    Error recordsetError(std::string_view operation, std::string_view cause) const;

    Database* database_ = nullptr;
    TableDefinition definition_;
    std::vector<RowLocation> rows_;  // the records, fixed when the recordset opened
    size_t current_ = 0;
    std::optional<std::vector<Value>> currentValues_;  // decoded row of current_
    std::vector<bool> deleted_;                         // per entry of rows_
    LockType lock_ = LockType::ReadOnly;
    std::optional<std::vector<Value>> pendingRecord_;  // between addNew and update
};

}  // namespace jet
