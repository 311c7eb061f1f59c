/*
 * Walks a table's rows for a recordset in two phases: first the rows a TableScan finds stored in
 * the table's data pages, then the rows listed in added_. A row found both ways is visited in the
 * added phase only, because the scan skips locations present in addedSorted_. position_ says which
 * phase is current, and advance moves through Stored, Added and End in that order. The current row
 * is decoded only when first read and kept in currentValues_ until the position changes or a write
 * invalidates it.
 */
#include "jet/recordset.h"

#include <algorithm>

#include "read/data_page.h"
#include "jet/database.h"
#include "read/row_decoder.h"
#include "read/table_scan.h"
#include "read/database_internals.h"

namespace jet {

Recordset::Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

// Starts on the first row, or at End for an empty table. A read error on the first page leaves the
// constructor as an exception, because advance rethrows it.
Recordset::Recordset(Database& database, TableDefinition definition, LockType lock)
    : database_(&database), definition_(std::move(definition)), lock_(lock) {
    scan_ = std::make_unique<TableScan>(DatabaseInternals::pages(database), database.layout(), definition_);
    position_ = Position::Stored;
    scan_->rewind();
    advance();
}

// The path is read only while database_ is set; after close it is null and the message carries an
// empty path.
Error Recordset::recordsetError(std::string_view operation, std::string_view cause) const {
    return Error(ErrorKind::Usage, database_ != nullptr ? database_->path() : std::string(),
                 "table '" + definition_.name + "'", std::string(operation) + ": " + std::string(cause));
}

Error Recordset::recordsetError(std::string_view operation, const JetError& e) const {
    return errorOf(e, database_ != nullptr ? database_->path() : std::string(), "table '" + definition_.name + "'")
        .withCause(std::string(operation) + ": " + e.what());
}

Error Recordset::tableError(const JetError& e) const {
    return errorOf(e, database_->path(), "table '" + definition_.name + "'");
}

// binary_search needs addedSorted_ in ascending order. The added phase walks added_ instead, in
// that list's own order.
bool Recordset::wasAdded(const RowLocation& location) const {
    return std::binary_search(addedSorted_.begin(), addedSorted_.end(), location);
}

// A slot number past the page's slot count, or a slot word that DataPage::isPassedOver flags, is
// not live. Reading the page can raise JetError.
bool Recordset::isLive(const RowLocation& location) {
    DataPage page(DatabaseInternals::pages(*database_).page(location.page), database_->layout());
    return location.slot < page.slotCount() && !DataPage::isPassedOver(page.slotWord(location.slot));
}

// The empty test saves a binary search per row when nothing was added. This returns false once the
// scan is exhausted.
bool Recordset::advanceInScan() {
    while (scan_->next()) {
        if (addedSorted_.empty() || !wasAdded(scan_->location())) {
            return true;
        }
    }
    return false;
}

// Finds the first live added row at or after addedIndex_ and leaves addedIndex_ on it. When it
// returns false, addedIndex_ equals added_.size().
bool Recordset::advanceInAdded() {
    for (; addedIndex_ < added_.size(); ++addedIndex_) {
        if (isLive(added_[addedIndex_])) {
            return true;
        }
    }
    return false;
}

void Recordset::advance() {
    currentDeleted_ = false;
    currentLoaded_ = false;
    try {
        if (position_ == Position::Stored) {
            if (advanceInScan()) {
                return;
            }
            position_ = Position::Added;
            // Coming from the scan, the added phase starts at index 0 with no increment; once
            // inside the phase, the index first steps past the current row. At End neither branch
            // runs and the position stays at End.
            addedIndex_ = 0;
        } else if (position_ == Position::Added) {
            ++addedIndex_;
        }
        if (position_ == Position::Added && advanceInAdded()) {
            return;
        }
    } catch (...) {
        // A failed read leaves the recordset at End, so no half-moved position is used later; the
        // error still reaches the caller.
        position_ = Position::End;
        throw;
    }
    position_ = Position::End;
}

// Valid only while not at End; in the added phase addedIndex_ indexes added_.
RowLocation Recordset::currentLocation() const {
    return position_ == Position::Stored ? scan_->location() : added_[addedIndex_];
}

Expected<size_t> Recordset::recordCount() {
    if (!isOpen()) {
        return recordsetError("RecordCount", "the recordset is closed");
    }
    try {
        // Counting runs on a copy of the scan so the current position is untouched. The total is
        // the stored rows not also added plus the added rows still live, the same rows a full walk
        // with advance visits.
        TableScan pass = *scan_;
        pass.rewind();
        size_t count = 0;
        while (pass.next()) {
            if (!wasAdded(pass.location())) {
                ++count;
            }
        }
        for (const RowLocation& location : added_) {
            count += isLive(location) ? 1 : 0;
        }
        return count;
    } catch (const JetError& e) {
        return tableError(e);
    }
}

Status Recordset::moveFirst() {
    if (!isOpen()) {
        return recordsetError("MoveFirst", "the recordset is closed");
    }
    try {
        scan_->rewind();
        position_ = Position::Stored;
        advance();
    } catch (const JetError& e) {
        return tableError(e);
    }
    return {};
}

Status Recordset::moveNext() {
    if (!isOpen()) {
        return recordsetError("MoveNext", "the recordset is closed");
    }
    if (eof()) {
        return recordsetError("MoveNext", "already past the last record");
    }
    try {
        advance();
    } catch (const JetError& e) {
        return tableError(e);
    }
    return {};
}

// After a write the current values may be stale, so the next access decodes them again. In the
// scan phase the held page is also reloaded so the scan sees what was written.
void Recordset::refreshAfterWrite() {
    currentLoaded_ = false;
    if (position_ != Position::Stored) {
        return;
    }
    try {
        scan_->reloadPage();
    } catch (const JetError&) {
        // The page held stays as it was read: its other rows are unchanged.
    }
}

// Decodes the current row once per position; while currentLoaded_ holds, later calls return at
// once. Stored rows come from the scan's held page, while added rows are read from their page by
// location.
Status Recordset::loadCurrent(std::string_view operation) {
    if (eof()) {
        return recordsetError(operation, "no current record");
    }
    if (currentDeleted_) {
        return recordsetError(operation, "the current record has been deleted");
    }
    if (currentLoaded_) {
        return {};
    }
    try {
        PageFile& file = DatabaseInternals::pages(*database_);
        if (position_ == Position::Stored) {
            decodeRowInto(file, DatabaseInternals::rowFormat(*database_), definition_, scan_->row(), currentValues_,
                          offsetScratch_);
        } else {
            const RowLocation& location = added_[addedIndex_];
            DataPage page(file.page(location.page), database_->layout());
            decodeRowInto(file, DatabaseInternals::rowFormat(*database_), definition_, page.row(location.slot),
                          currentValues_, offsetScratch_);
        }
        currentLoaded_ = true;
        return {};
    } catch (const JetError& e) {
        return recordsetError("reading", e);
    }
}

Expected<const std::vector<Value>*> Recordset::currentValuesView() {
    if (auto loaded = loadCurrent("reading"); !loaded) {
        return loaded.error();
    }
    return &currentValues_;
}

Expected<std::vector<Value>> Recordset::currentValues() {
    auto values = currentValuesView();
    if (!values) {
        return values.error();
    }
    return **values;
}

Expected<Value> Recordset::field(std::string_view column) {
    if (!isOpen()) {
        return recordsetError("field '" + std::string(column) + "'", "the recordset is closed");
    }
    const Column* found = definition_.findColumn(column);
    if (found == nullptr) {
        return recordsetError("field '" + std::string(column) + "'", "no such column");
    }
    if (auto loaded = loadCurrent("field '" + found->name + "'"); !loaded) {
        return loaded.error();
    }
    // findColumn returns a pointer into definition_.columns, so its distance from the start is the
    // column's index. Decoding follows the definition's order, so that is also its index in
    // currentValues_; the third column gives index 2.
    return currentValues_[static_cast<size_t>(found - definition_.columns.data())];
}

// Releases the scan, both lists of added rows, the cached values and any pending record, and
// leaves position_ at End.
void Recordset::close() {
    database_ = nullptr;
    scan_.reset();
    position_ = Position::End;
    added_.clear();
    addedSorted_.clear();
    currentDeleted_ = false;
    currentLoaded_ = false;
    currentValues_.clear();
    pendingRecord_.reset();
}

}  // namespace jet
