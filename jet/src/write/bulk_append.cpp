/*
 * Builds the append in member order: the definition is checked against the file before the
 * transaction opens, and the appender gets it only after the table's writability check. Each
 * stored record goes to the appender first and then to the index updater; finish() adds the
 * waiting index entries, finishes the rows, then commits.
 */
#include "write/bulk_append.h"

#include "jet/database.h"
#include "read/database_internals.h"
#include "write/write_check.h"

namespace jet::wr {

namespace {

// The whole file as the append needs it, checked before anything changes
// (write/write_check.h). Raises FormatError.
TableDefinition checkedForAppend(Database& database, TableDefinition definition) {
    checkFileForWrite(database, {&definition});
    return definition;
}

const TableDefinition& writable(const TableDefinition& definition) {
    refuseUnwritableTable(definition);
    return definition;
}

}  // namespace

BulkAppend::BulkAppend(Database& database, TableDefinition definition)
    : definition_(checkedForAppend(database, std::move(definition))),
      tx_(DatabaseInternals::pages(database), database.layout()),
      appender_(tx_, writable(definition_), readLongValueMaps(tx_, definition_)),
      indexes_(tx_, definition_),
      record_(definition_.columns.size()) {}

// The appender's result for the row is passed to the index updater, so the row is appended before
// its index entries are added.
void BulkAppend::store() { indexes_.add(record_, appender_.append(record_)); }

void BulkAppend::finish() {
    indexes_.finish();
    appender_.finish();
    // Commit comes last, so an exception from either finish leaves the transaction uncommitted.
    tx_.commit();
}

}  // namespace jet::wr
