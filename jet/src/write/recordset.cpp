// The write operations of Recordset: Delete of the current record, and
// AddNew / set fields / Update. Each stored change is one write transaction
// on the file, committed before the call returns; it survives the death of
// the process from then on, and reaches the disk when the database is
// closed (a flush per record would cost more than the record).
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "jet/database.h"
#include "jet/recordset.h"
#include "write/index_update.h"
#include "write/row_delete.h"
#include "write/table_append.h"
#include "write/transaction.h"
#include "write/value_convert.h"
#include "write/write_check.h"
#include "read/page_file.h"
#include "read/structure_check.h"
#include "read/database_internals.h"

namespace jet {

// Kept by a recordset from one write to the next, all of it either fixed
// with the definition it holds or checked against the file again before
// use:
// - the columns of the names setField was given (each set field would
//   otherwise compare its name without regard to case with the columns'
//   names, one after another);
// - the usage maps of its memo and OLE columns, which are part of the
//   definition;
// - whether the file was checked for writing (write/write_check.h): the
//   first write checks the whole file's maps and the table, each later one
//   the file's length and its map of free pages again, and what it touches
//   as it reads it;
// - the data page the last record went to: the next record tries it first
//   (the appender takes it only if it still is the table's and listed as
//   having room, see TableAppender::preferPage), so that Update does not
//   gather the table's whole free-space map each time.
struct Recordset::WriteCache {
    // A caller that names its columns in ever new ways does not make the
    // names kept grow without end.
    static constexpr size_t kNamesKept = 1024;

    struct Name {
        std::string text;
        size_t column = 0;
    };
    // The names given, in the order first given; a record usually sets its
    // fields in the order the one before did, so the search starts after
    // the last name found.
    std::vector<Name> names;
    size_t nextName = 0;
    std::optional<std::vector<wr::LongValueMaps>> longValueMaps;
    uint32_t lastPage = 0;
    bool fileChecked = false;

    std::optional<size_t> columnOf(std::string_view name) {
        for (size_t k = 0, at = nextName; k < names.size(); ++k, ++at) {
            if (at == names.size()) at = 0;
            if (names[at].text == name) {
                nextName = at + 1;
                return names[at].column;
            }
        }
        return std::nullopt;
    }
};

void Recordset::checkBeforeWrite() {
    if (!writeCache_) writeCache_ = std::make_shared<WriteCache>();
    if (!writeCache_->fileChecked) {
        wr::checkFileForWrite(*database_, {&definition_});
        writeCache_->fileChecked = true;
        return;
    }
    PageFile& file = DatabaseInternals::pages(*database_);
    checkWholePages(file);
    checkFreePageMapLength(file, database_->layout());
}

Status Recordset::deleteCurrent() {
    if (!isOpen()) return recordsetError("Delete", "the recordset is closed");
    if (lock_ == LockType::ReadOnly) return recordsetError("Delete", "the recordset is read-only");
    if (eof()) return recordsetError("Delete", "no current record");
    if (currentDeleted_) return recordsetError("Delete", "the current record is already deleted");
    try {
        wr::refuseUnwritableTable(definition_);
        checkBeforeWrite();
        // The row's values give its index entries (a table without indexes
        // needs none of them).
        std::vector<Value> values;
        if (!definition_.realIndexes.empty()) {
            auto current = currentValues();
            if (!current) return current.error();
            values = std::move(*current);
        }
        wr::WriteTransaction tx(DatabaseInternals::pages(*database_), database_->layout(),
                                CommitFlush::AtClose);
        wr::IndexUpdater indexes(tx, definition_);
        indexes.remove(values, wr::indexedLocation(tx, definition_, currentLocation()));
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
    // The operation's name is built only for an error (a record sets every
    // field, and this is called once for each).
    auto operation = [column] { return "setting field '" + std::string(column) + "'"; };
    if (!isOpen()) return recordsetError(operation(), "the recordset is closed");
    if (!pendingRecord_) return recordsetError(operation(), "no record being added (AddNew first)");
    if (!writeCache_) writeCache_ = std::make_shared<WriteCache>();
    size_t index = 0;
    if (std::optional<size_t> known = writeCache_->columnOf(column)) {
        index = *known;
    } else {
        const Column* found = definition_.findColumn(column);
        if (found == nullptr) return recordsetError(operation(), "no such column");
        index = static_cast<size_t>(found - definition_.columns.data());
        if (writeCache_->names.size() < WriteCache::kNamesKept) {
            writeCache_->names.push_back({std::string(column), index});
        }
    }
    try {
        (*pendingRecord_)[index] = wr::convertForColumn(definition_.columns[index], value);
    } catch (const JetError& e) {
        return recordsetError(operation(), e);
    }
    return {};
}

Status Recordset::update() {
    if (!isOpen()) return recordsetError("Update", "the recordset is closed");
    if (!pendingRecord_) return recordsetError("Update", "no record being added (AddNew first)");
    RowLocation stored;
    try {
        wr::refuseUnwritableTable(definition_);
        checkBeforeWrite();
        wr::WriteTransaction tx(DatabaseInternals::pages(*database_), database_->layout(),
                                CommitFlush::AtClose);
        if (!writeCache_->longValueMaps) writeCache_->longValueMaps = wr::readLongValueMaps(tx, definition_);
        wr::TableAppender appender(tx, definition_, *writeCache_->longValueMaps);
        appender.preferPage(writeCache_->lastPage);
        wr::IndexUpdater indexes(tx, definition_);
        stored = appender.append(*pendingRecord_);
        indexes.add(*pendingRecord_, stored);
        indexes.finish();
        appender.finish();
        tx.commit();
        writeCache_->lastPage = appender.currentPage();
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
