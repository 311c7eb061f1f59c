// A recordset over one table, in the manner of an ADO recordset: rows in
// storage order (data pages by ascending number, on each page its row slots
// in order), a current record, field values by column name.
//
// Rows are read as the recordset moves, one page held at a time, so a
// recordset over a large table stays small. The pages are those the table
// had when the recordset opened. Records stored by Update come after them,
// in the order they were added; a record deleted with Delete stays current
// until the next move and is not met again.
//
// The read side lives in src/read/recordset.cpp; the write operations (deleteCurrent,
// addNew, setField, update) in src/write/recordset.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/error.h"
#include "jet/row_location.h"
#include "jet/table_definition.h"
#include "jet/value.h"

namespace jet {

class Database;
class TableScan;

// ADO's lock types: read-only recordsets refuse the write operations.
enum class LockType { ReadOnly, Pessimistic, Optimistic };

class Recordset {
public:
    Recordset();  // closed
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    ~Recordset();

    bool isOpen() const { return database_ != nullptr; }
    const TableDefinition& definition() const { return definition_; }
    // The number of records a pass from the first one meets, counted by
    // reading the table's pages (the position does not change).
    Expected<size_t> recordCount();

    // True when there is no current record.
    bool eof() const { return !isOpen() || position_ == Position::End; }
    // Positions on the first record (stays at EOF when there is none).
    Status moveFirst();
    // Moves to the next record; an Error at EOF. A page that cannot be read
    // ends the pass: the Error names it and the recordset is at EOF.
    Status moveNext();

    // The value of that column (without regard to case) in the current record.
    Expected<Value> field(std::string_view column);
    // All values of the current record, in column-number order.
    Expected<std::vector<Value>> currentValues();
    // The same without a copy; valid until the next call on the recordset.
    Expected<const std::vector<Value>*> currentValuesView();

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
    enum class Position { Stored, Added, End };

    Recordset(Database& database, TableDefinition definition, LockType lock);
    // From the current position (or the start) to the next record; raises
    // FormatError for a page that cannot be read, leaving the recordset at EOF.
    void advance();
    bool advanceInScan();
    bool advanceInAdded();
    bool wasAdded(const RowLocation& location) const;
    bool isLive(const RowLocation& location);
    RowLocation currentLocation() const;
    // After a write: the held page is read again.
    void refreshAfterWrite();
    Status loadCurrent(std::string_view operation);
    Error recordsetError(std::string_view operation, std::string_view cause) const;
    Error recordsetError(std::string_view operation, const JetError& e) const;
    Error tableError(const JetError& e) const;
    // Before a write: the whole file's maps and the table the first time,
    // the file's length and its map of free pages each time. Raises
    // FormatError (src/write/recordset.cpp).
    void checkBeforeWrite();

    Database* database_ = nullptr;
    TableDefinition definition_;
    std::unique_ptr<TableScan> scan_;  // the pages the table had at the opening
    Position position_ = Position::End;
    size_t addedIndex_ = 0;                // current entry of added_
    std::vector<RowLocation> added_;        // records stored by update, in order
    std::vector<RowLocation> addedSorted_;  // the same, sorted, to pass them over in the scan
    bool currentDeleted_ = false;
    bool currentLoaded_ = false;
    std::vector<Value> currentValues_;   // decoded row of the current record
    std::vector<size_t> offsetScratch_;  // reused by the row decoder
    LockType lock_ = LockType::ReadOnly;
    std::optional<std::vector<Value>> pendingRecord_;  // between addNew and update
    // What the write operations keep from one call to the next
    // (src/write/recordset.cpp).
    struct WriteCache;
    std::shared_ptr<WriteCache> writeCache_;
};

}  // namespace jet
