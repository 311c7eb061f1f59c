#include "jet/recordset.h"

#include "jet/data_page.h"
#include "jet/database.h"
#include "jet/row_decoder.h"

namespace jet {

Recordset::Recordset(Database& database, TableDefinition definition,
                     std::vector<RowLocation> rows, LockType lock)
    : database_(&database),
      definition_(std::move(definition)),
      rows_(std::move(rows)),
      deleted_(rows_.size(), false),
      lock_(lock) {}

Error Recordset::recordsetError(std::string_view operation, std::string_view cause) const {
    std::string file = database_ != nullptr ? database_->path() + ": " : std::string();
    return Error(file + "table '" + definition_.name + "': " + std::string(operation) + ": " +
                 std::string(cause));
}

Status Recordset::moveFirst() {
    if (!isOpen()) {
        return recordsetError("MoveFirst", "the recordset is closed");
    }
    current_ = 0;
    currentValues_.reset();
    return {};
}

Status Recordset::moveNext() {
    if (!isOpen()) {
        return recordsetError("MoveNext", "the recordset is closed");
    }
    if (eof()) {
        return recordsetError("MoveNext", "already past the last record");
    }
    ++current_;
    currentValues_.reset();
    return {};
}

Status Recordset::loadCurrent() {
    if (currentValues_) {
        return {};
    }
    const RowLocation& location = rows_[current_];
    try {
        DataPage page(database_->pages().page(location.page), database_->layout());
        currentValues_ = decodeRow(database_->pages(), database_->layout(), definition_,
                                   page.row(location.slot));
        return {};
    } catch (const std::exception& e) {
        return recordsetError("reading", e.what());
    }
}

Expected<std::vector<Value>> Recordset::currentValues() {
    if (eof()) {
        return recordsetError("reading", "no current record");
    }
    if (deleted_[current_]) {
        return recordsetError("reading", "the current record has been deleted");
    }
    if (auto loaded = loadCurrent(); !loaded) {
        return loaded.error();
    }
    return *currentValues_;
}

Expected<Value> Recordset::field(std::string_view column) {
    if (!isOpen()) {
        return recordsetError("field '" + std::string(column) + "'", "the recordset is closed");
    }
    const Column* found = definition_.findColumn(column);
    if (found == nullptr) {
        return recordsetError("field '" + std::string(column) + "'", "no such column");
    }
    if (eof()) {
        return recordsetError("field '" + found->name + "'", "no current record");
    }
    if (deleted_[current_]) {
        return recordsetError("field '" + found->name + "'", "the current record has been deleted");
    }
    if (auto loaded = loadCurrent(); !loaded) {
        return loaded.error();
    }
    return (*currentValues_)[static_cast<size_t>(found - definition_.columns.data())];
}

void Recordset::close() {
    database_ = nullptr;
    rows_.clear();
    deleted_.clear();
    current_ = 0;
    currentValues_.reset();
    pendingRecord_.reset();
}

}  // namespace jet
