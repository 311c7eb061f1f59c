// Many records appended to one table in one write transaction: the rows go
// onto the table's pages, their index entries wait in sorted batches (see
// write/index_update.h), and everything is written out at finish(), or
// nothing when the object goes away first. The CSV import and the typed
// append (jet/row_append.h) both store through it.
#pragma once

#include <vector>

#include "jet/database.h"
#include "jet/table_definition.h"
#include "jet/value.h"
#include "read/page_file.h"
#include "write/index_update.h"
#include "write/table_append.h"
#include "write/transaction.h"

namespace jet::wr {

class BulkAppend {
public:
    // Checks the file first (write/write_check.h: FormatError), then raises
    // UsageError for a table that cannot be written.
    BulkAppend(Database& database, TableDefinition definition);
    BulkAppend(const BulkAppend&) = delete;
    BulkAppend& operator=(const BulkAppend&) = delete;

    const TableDefinition& definition() const { return definition_; }
    // The next record's values in column order (kept from record to record
    // for their storage; the caller sets every one).
    std::vector<Value>& record() { return record_; }
    // Stores record(): converted already to the columns' kinds. Raises
    // UsageError (ConstraintError for an index) or FormatError; the
    // transaction is then not to be finished.
    void store();
    // Puts the waiting index entries in and writes everything out.
    void finish();

private:
    TableDefinition definition_;
    WriteTransaction tx_;
    TableAppender appender_;
    IndexUpdater indexes_;
    std::vector<Value> record_;
};

}  // namespace jet::wr
