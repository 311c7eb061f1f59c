// TransferRecords: the orders of the old database into the fresh new one.
// The new table is emptied first, then one record is added per old record
// with the sixteen order columns, each value as the old database stores it;
// the engine converts it to the new column's type where the types differ,
// or refuses it. The old database is opened read-only.
//
// The records go in through the engine's typed append, in one write: a
// large table moves at the speed of an import, and the new table holds
// either none or all of them. A record's "Transferring orders for date: "
// line follows its storing; the count line follows the saving of the new
// database, so the log never claims records the file on disk lacks.
//
// A stop request is honoured between two records: the connections are
// closed, the new database's work is dropped and RunStopped goes on to the
// run. An error in the middle is reported under the routine's name, naming
// the record by its place in the old table and its OrderID; both
// connections are closed, the new database's work is dropped (it stays the
// fresh template) and the caller skips the rest of the installation, so the
// old database keeps its name and nothing is lost.
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "jet/csv_export.h"
#include "jet/row_append.h"
#include "shiftwell/migration/migration.h"
#include "shiftwell/migration/order_columns.h"
#include "shiftwell/migration/order_date_text.h"
#include "shiftwell/migration/provider_errors.h"

namespace shiftwell::migration {
namespace {

bool isOrdersTable(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "ORDERS";
}

// The provider's failure for an engine error of that kind.
EngineFailure failureOf(const jet::Error& error, EngineFailure otherwise) {
    switch (error.kind()) {
        case jet::ErrorKind::Constraint:
        case jet::ErrorKind::Usage: return EngineFailure::ValueNotAccepted;
        case jet::ErrorKind::Damage:
        case jet::ErrorKind::Format: return EngineFailure::ReadFailed;
        case jet::ErrorKind::Io: return otherwise;
    }
    return otherwise;
}

// The provider's failure for an engine error of an operation that reads or
// writes the file: a file the engine cannot read is that, whatever the
// operation.
EngineFailure fileFailureOf(const jet::Error& error, EngineFailure otherwise) {
    const bool unreadable = error.kind() == jet::ErrorKind::Damage || error.kind() == jet::ErrorKind::Format;
    return unreadable ? EngineFailure::ReadFailed : otherwise;
}

// An engine status turned into the provider's error.
void check(const jet::Status& status, EngineFailure failure, const Connection& connection) {
    if (!status) throw ProviderError(fileFailureOf(status.error(), failure), connection.describe(status.error()));
}

// A table the catalog does not name is missing (a Usage error); a catalog
// that cannot be read is a file that cannot be read, not a missing table.
bool tableIsMissing(const jet::Error& error) { return error.kind() == jet::ErrorKind::Usage; }

bool hasTable(Connection& connection, const std::string& table) {
    auto found = connection.database().findTable(table);
    if (found) return true;
    if (tableIsMissing(found.error())) return false;
    throw ProviderError(fileFailureOf(found.error(), EngineFailure::ReadFailed), connection.describe(found.error()));
}

jet::Recordset openTable(Connection& connection, const std::string& table, jet::LockType lock) {
    auto found = connection.database().findTable(table);
    if (!found) {
        throw ProviderError(tableIsMissing(found.error()) ? EngineFailure::TableNotFound
                                                          : fileFailureOf(found.error(), EngineFailure::ReadFailed),
                            connection.describe(found.error()));
    }
    auto recordset = connection.database().openRecordset(table, lock);
    if (!recordset) {
        throw ProviderError(fileFailureOf(recordset.error(), EngineFailure::ReadFailed),
                            connection.describe(recordset.error()));
    }
    return std::move(*recordset);
}

// Where each order column lies in the old table's records; an error naming
// the first column the table lacks.
std::array<std::size_t, kOrderColumns.size()> oldColumnIndexes(const jet::Recordset& old,
                                                               const Connection& connection) {
    std::array<std::size_t, kOrderColumns.size()> indexes{};
    const jet::TableDefinition& definition = old.definition();
    for (std::size_t i = 0; i < kOrderColumns.size(); ++i) {
        const jet::Column* column = definition.findColumn(kOrderColumns[i].readFrom);
        if (column == nullptr) {
            throw ProviderError(EngineFailure::ColumnNotFound,
                                connection.file() + ": table '" + definition.name +
                                    "': Fields: no column '" + kOrderColumns[i].readFrom + "'");
        }
        indexes[i] = static_cast<std::size_t>(column - definition.columns.data());
    }
    return indexes;
}

void checkNewColumns(const jet::TableDefinition& definition, const Connection& connection) {
    for (const OrderColumn& column : kOrderColumns) {
        if (definition.findColumn(column.writeTo) == nullptr) {
            throw ProviderError(EngineFailure::ColumnNotFound,
                                connection.file() + ": table '" + definition.name +
                                    "': Fields: no column '" + column.writeTo + "'");
        }
    }
}

// A value as the CSV form writes it, without the quotes of a text.
std::string plainText(const jet::Value& value) {
    if (value.kind() == jet::Value::Kind::Text) return value.asText();
    std::string text;
    jet::appendCsvCell(text, value);
    return text;
}

// "record 2 (OrderID 17)": the record's place in the old table and its
// order number ("no OrderID" when it has none).
std::string recordName(long position, const jet::Value& orderId) {
    return "record " + std::to_string(position) + " (" +
           (orderId.isNull() ? std::string("no OrderID") : "OrderID " + plainText(orderId)) + ")";
}

}  // namespace

bool Migration::TransferRecords() {
    const std::string start = "Transfering Records to new database format.";
    context_.AddProcessingItem(start);
    context_.WriteLog(start);
    if (!m_DbOpenFl && dbOpen()) return false;
    if (!m_DbNewOpenFl && dbOpenNew()) return false;
    rsDb_ = jet::Recordset();
    rsDbNew_ = jet::Recordset();
    afterSave_.clear();
    transferred_.reset();
    try {
        GetDbTables();
        transferTables();
        closeTransfer();
    } catch (const RunStopped&) {
        // Stopped between two records: the new database stays the template.
        abandonTransfer();
        throw;
    } catch (const ProviderError& error) {
        abandonTransfer();
        const std::string line = "TransferRecords error: " + std::to_string(error.number()) + " " +
                                 error.what();
        context_.AddProcessingItem(line);
        context_.WriteLog(line);
        context_.MsgBox(line);
        return true;
    }
    // The new database is saved: its count lines are true now.
    for (const auto& [line, toLog] : afterSave_) {
        context_.AddProcessingItem(line);
        if (toLog) context_.WriteLog(line);
    }
    afterSave_.clear();
    if (transferred_) context_.record().recordsTransferred(*transferred_);
    return false;
}

void Migration::transferTables() {
    if (DbTables.back().empty()) return;
    for (const std::string& table : DbTables) {
        if (isOrdersTable(table)) emptyNewTable(table);
    }
    for (const std::string& table : DbTables) {
        if (isOrdersTable(table)) copyOrders(table);
    }
}

bool Migration::oldTableIsEmpty(const std::string& table) {
    jet::Recordset old = openTable(cnDb_, table, jet::LockType::ReadOnly);
    return old.eof();
}

void Migration::emptyNewTable(const std::string& table) {
    const std::string preparing = "Preparing Quorvanta.MDB for transfer...";
    context_.AddProcessingItem(preparing);
    context_.WriteLog(preparing);
    // Nothing to copy needs nothing of the template.
    if (!hasTable(cnDbNew_, table) && oldTableIsEmpty(table)) {
        context_.AddProcessingItem("-------");
        return;
    }
    rsDbNew_ = openTable(cnDbNew_, table, jet::LockType::Pessimistic);
    if (!rsDbNew_.eof()) check(rsDbNew_.moveFirst(), EngineFailure::ReadFailed, cnDbNew_);
    while (!rsDbNew_.eof()) {
        check(rsDbNew_.deleteCurrent(), EngineFailure::WriteFailed, cnDbNew_);
        check(rsDbNew_.moveNext(), EngineFailure::ReadFailed, cnDbNew_);
    }
    rsDbNew_.close();
    context_.AddProcessingItem("-------");
}

// Each old record's sixteen values go to the engine's typed append as they
// are stored; the engine converts each to the new column's type, or
// refuses the record, and then nothing is stored.
void Migration::copyOrders(const std::string& table) {
    context_.AddProcessingItem("TABLE: " + table);
    rsDb_ = openTable(cnDb_, table, jet::LockType::ReadOnly);
    if (rsDb_.eof()) {
        // An empty old table copies nothing, whatever the template lacks.
        afterSave_.push_back({"-------", false});
        transferred_ = transferred_.value_or(0);
        rsDb_.close();
        return;
    }
    check(rsDb_.moveFirst(), EngineFailure::ReadFailed, cnDb_);
    const std::array<std::size_t, kOrderColumns.size()> from = oldColumnIndexes(rsDb_, cnDb_);
    rsDbNew_ = openTable(cnDbNew_, table, jet::LockType::Optimistic);
    checkNewColumns(rsDbNew_.definition(), cnDbNew_);
    const std::string newTable = rsDbNew_.definition().name;
    rsDbNew_.close();

    std::vector<std::string> names;
    for (const OrderColumn& column : kOrderColumns) names.emplace_back(column.writeTo);
    auto append = jet::RowAppend::open(cnDbNew_.database(), newTable, names);
    if (!append) throw ProviderError(failureOf(append.error(), EngineFailure::WriteFailed),
                                     cnDbNew_.describe(append.error()));
    std::array<jet::Value, kOrderColumns.size()> record;
    constexpr std::size_t kOrderId = 14;  // OrderID among the order columns
    long count = 0;
    while (!rsDb_.eof()) {
        auto values = rsDb_.currentValuesView();
        if (!values) throw ProviderError(EngineFailure::ReadFailed, cnDb_.describe(values.error()));
        for (std::size_t i = 0; i < from.size(); ++i) record[i] = (**values)[from[i]];
        ++count;
        const jet::Status stored = append->add(record);
        if (!stored) {
            const jet::Error& error = stored.error();
            throw ProviderError(failureOf(error, EngineFailure::WriteFailed),
                                cnDbNew_.file() + ": table '" + newTable + "': " +
                                    recordName(count, record[kOrderId]) + ": " + error.cause());
        }
        context_.AddProcessingItem("Transferring orders for date: " + orderDateText(record[0]));
        context_.DoEvents();
        if (context_.stopRequested()) throw RunStopped();
        check(rsDb_.moveNext(), EngineFailure::ReadFailed, cnDb_);
    }
    const auto committed = append->commit();
    if (!committed) {
        throw ProviderError(failureOf(committed.error(), EngineFailure::WriteFailed),
                            cnDbNew_.describe(committed.error()));
    }
    afterSave_.push_back({std::to_string(count) + " Records transferred to new Quorvanta.MDB...", true});
    afterSave_.push_back({"-------", false});
    transferred_ = transferred_.value_or(0) + count;
    rsDb_.close();
}

// The end of a transfer: both connections closed, the new database's work put in place.
void Migration::closeTransfer() {
    rsDb_.close();
    rsDbNew_.close();
    if (cnDb_.isOpen()) cnDb_.Close();
    m_DbOpenFl = false;
    m_DbNewOpenFl = false;
    if (cnDbNew_.isOpen()) cnDbNew_.Close();
}

void Migration::abandonTransfer() {
    rsDb_.close();
    rsDbNew_.close();
    cnDb_.Close();
    cnDbNew_.Abandon();
    m_DbOpenFl = false;
    m_DbNewOpenFl = false;
}

}  // namespace shiftwell::migration
