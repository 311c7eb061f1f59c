/*
 * Appends records in bulk to one table through a RowAppend handle, in the order open, any number
 * of add calls, then commit. open looks up the table's definition, refuses a read-only database or
 * a file that is not Jet 4, maps each column name the caller gives to its index in the definition,
 * and hands the definition to a BulkAppend. add converts each value for its column into the bulk
 * appender's reusable record and stores it. commit finishes the bulk append. After a failed add or
 * commit, or after a commit that succeeds, every further add or commit is refused as "the append
 * is over".
 */
#include "jet/row_append.h"

#include "jet/database.h"
#include "write/bulk_append.h"
#include "write/value_convert.h"
#include "read/database_internals.h"

namespace jet {

struct RowAppend::State {
    Database* database = nullptr;
    std::unique_ptr<wr::BulkAppend> bulk;
    std::vector<size_t> columnOf;  // per value given: index into the definition
    uint64_t added = 0;
    // Set by any failed add or commit, and by a commit that succeeds; while it is set, add and
    // commit return at once.
    bool failed = false;
    std::string where;  // "table 'T'"
};

RowAppend::RowAppend() = default;
RowAppend::RowAppend(RowAppend&&) noexcept = default;
RowAppend& RowAppend::operator=(RowAppend&&) noexcept = default;
RowAppend::~RowAppend() = default;

// Any check that fails returns before state_ is built, so a failed open leaves no half-made
// RowAppend.
Expected<RowAppend> RowAppend::open(Database& database, std::string_view table,
                                    std::span<const std::string> columns) {
    Expected<TableDefinition> def = database.tableDefinition(table);
    if (!def) return def.error();
    const std::string where = "table '" + def->name + "'";
    if (!database.writable()) {
        return Error(ErrorKind::Usage, database.path(), where, "the database is open read-only");
    }
    if (database.version() != JetVersion::Jet4) {
        return Error(ErrorKind::Format, database.path(), where, "only Jet 4 files can be written");
    }
    auto state = std::make_unique<State>();
    state->database = &database;
    state->where = where;
    for (const std::string& name : columns) {
        const Column* column = def->findColumn(name);
        if (column == nullptr) {
            return Error(ErrorKind::Usage, database.path(), where, "no column '" + name + "'");
        }
        // The column's position in the definition's array is its index: the pointer found minus
        // the array's start.
        const auto index = static_cast<size_t>(column - def->columns.data());
        // Names that differ only in a way findColumn ignores, such as case, may still resolve to
        // the same index; that is caught here, so ("Name", "name") is refused rather than letting
        // the second value overwrite the first.
        for (size_t seen : state->columnOf) {
            if (seen == index) return Error(ErrorKind::Usage, database.path(), where, "the column '" + name + "' is named twice");
        }
        state->columnOf.push_back(index);
    }
    try {
        // The definition is moved into the bulk appender, so from here on definition() reads it
        // from there; a JetError raised while building the appender comes back as an error for the
        // table.
        state->bulk = std::make_unique<wr::BulkAppend>(database, std::move(*def));
    } catch (const JetError& e) {
        return errorOf(e, database.path(), where);
    }
    RowAppend append;
    append.state_ = std::move(state);
    return append;
}

const TableDefinition& RowAppend::definition() const { return state_->bulk->definition(); }

// A moved-from or empty handle has no state and reports 0.
uint64_t RowAppend::added() const { return state_ ? state_->added : 0; }

Status RowAppend::add(std::span<const Value> values) {
    if (!state_ || state_->failed) return Error("RowAppend: the append is over");
    State& s = *state_;
    // The label counts from 1: after 4 records it reads "table 'T': record 5".
    const std::string record = s.where + ": record " + std::to_string(s.added + 1);
    if (values.size() != s.columnOf.size()) {
        s.failed = true;
        return Error(ErrorKind::Usage, s.database->path(), record,
                     std::to_string(values.size()) + " values for " + std::to_string(s.columnOf.size()) +
                         " columns");
    }
    try {
        // The bulk appender's record is reused from one row to the next; each value is reset so
        // that a column not named in open does not keep the previous row's value.
        std::vector<Value>& row = s.bulk->record();
        for (Value& value : row) value = Value();
        const TableDefinition& def = s.bulk->definition();
        for (size_t i = 0; i < values.size(); ++i) {
            const Column& column = def.columns[s.columnOf[i]];
            row[s.columnOf[i]] = wr::convertForColumn(column, values[i]);
        }
        s.bulk->store();
    } catch (const JetError& e) {
        // Dropping the bulk appender ends the append; commit then sees no appender and refuses.
        s.failed = true;
        s.bulk.reset();
        return errorOf(e, s.database->path(), record);
    }
    ++s.added;
    return {};
}

Expected<uint64_t> RowAppend::commit() {
    if (!state_ || state_->failed || !state_->bulk) return Error("RowAppend: the append is over");
    State& s = *state_;
    try {
        s.bulk->finish();
    } catch (const JetError& e) {
        s.failed = true;
        s.bulk.reset();
        return errorOf(e, s.database->path(), s.where);
    }
    s.bulk.reset();
    s.failed = true;  // committed: nothing more goes in
    return s.added;
}

}  // namespace jet
