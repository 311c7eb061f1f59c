// The write operations of Recordset: Delete of the current record, and
// AddNew / set fields / Update. Each stored change is one write transaction
// on the file, committed before the call returns.
#include <algorithm>

#include "jet/database.h"
#include "jet/recordset.h"
#include "write/index_update.h"
#include "write/row_delete.h"
#include "write/table_append.h"
#include "write/transaction.h"
#include "write/value_convert.h"
#include "read/database_internals.h"

namespace jet {

Status Recordset::deleteCurrent() {
    if (!isOpen()) return recordsetError("Delete", "the recordset is closed");
    if (lock_ == LockType::ReadOnly) return recordsetError("Delete", "the recordset is read-only");
    if (eof()) return recordsetError("Delete", "no current record");
    if (currentDeleted_) return recordsetError("Delete", "the current record is already deleted");
    try {
        wr::refuseUnwritableTable(definition_);
        // The row's values give its index entries (a table without indexes
        // needs none of them).
        std::vector<Value> values;
        if (!definition_.realIndexes.empty()) {
            auto current = currentValues();
            if (!current) return current.error();
            values = std::move(*current);
        }
        wr::WriteTransaction tx(DatabaseInternals::pages(*database_), database_->layout());
        wr::IndexUpdater indexes(tx, definition_);
        indexes.remove(values, currentLocation());
        wr::deleteRowAt(tx, definition_, currentLocation());
        indexes.finish();
        tx.commit();
    } catch (const JetError& e) {
        return recordsetError("Delete", e);
    }
    refreshAfterWrite();
    currentDeleted_ = true;
    return {};
}

Status Recordset::addNew() {
    if (!isOpen()) return recordsetError("AddNew", "the recordset is closed");
    if (lock_ == LockType::ReadOnly) return recordsetError("AddNew", "the recordset is read-only");
    pendingRecord_ = std::vector<Value>(definition_.columns.size());
    return {};
}

Status Recordset::setField(std::string_view column, Value value) {
    const std::string operation = "setting field '" + std::string(column) + "'";
    if (!isOpen()) return recordsetError(operation, "the recordset is closed");
    if (!pendingRecord_) return recordsetError(operation, "no record being added (AddNew first)");
    const Column* found = definition_.findColumn(column);
    if (found == nullptr) return recordsetError(operation, "no such column");
    try {
        (*pendingRecord_)[static_cast<size_t>(found - definition_.columns.data())] =
            wr::convertForColumn(*found, value);
    } catch (const JetError& e) {
        return recordsetError(operation, e);
    }
    return {};
}

Status Recordset::update() {
    if (!isOpen()) return recordsetError("Update", "the recordset is closed");
    if (!pendingRecord_) return recordsetError("Update", "no record being added (AddNew first)");
    RowLocation stored;
    try {
        wr::refuseUnwritableTable(definition_);
        wr::WriteTransaction tx(DatabaseInternals::pages(*database_), database_->layout());
        wr::TableAppender appender(tx, definition_, wr::readLongValueMaps(tx, definition_));
        wr::IndexUpdater indexes(tx, definition_);
        stored = appender.append(*pendingRecord_);
        indexes.add(*pendingRecord_, stored);
        indexes.finish();
        appender.finish();
        tx.commit();
    } catch (const JetError& e) {
        return recordsetError("Update", e);
    }
    pendingRecord_.reset();
    added_.push_back(stored);
    addedSorted_.insert(std::upper_bound(addedSorted_.begin(), addedSorted_.end(), stored), stored);
    refreshAfterWrite();
    return {};
}

}  // namespace jet
