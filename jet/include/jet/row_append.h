// Appending records of typed values to a table, in one write transaction
// with the same batching and index upkeep as the CSV import: each value is
// converted to its column's type as a provider converts it (a value of the
// column's own type goes in exactly as given), and the records reach the
// file at commit, all of them, or none.
//
//   auto append = jet::RowAppend::open(db, "Orders", {"CreationDate", "Symbol"});
//   for (...) if (auto s = append->add(values); !s) ...;   // one record each
//   auto stored = append->commit();
//
// While an append is open, nothing else writes to the database.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "jet/error.h"
#include "jet/table_definition.h"
#include "jet/value.h"

namespace jet {

class Database;

class RowAppend {
public:
    // columns: the columns each record gives, in the order of its values
    // (names without regard to case). Columns left out are Null, and an
    // AutoNumber left out or Null gets the table's next number.
    static Expected<RowAppend> open(Database& database, std::string_view table,
                                    std::span<const std::string> columns);

    RowAppend();  // no append
    RowAppend(RowAppend&&) noexcept;
    RowAppend& operator=(RowAppend&&) noexcept;
    ~RowAppend();  // drops what was not committed

    const TableDefinition& definition() const;
    // Stores one record (one value per column given to open). An Error ends
    // the append: nothing of it reaches the file. Its where() names the
    // table and the record ("table 'T': record 2"), its cause() the column
    // or index and why.
    Status add(std::span<const Value> values);
    // Writes the records out; how many.
    Expected<uint64_t> commit();
    uint64_t added() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace jet
