// TransferRecords: the orders of the old database into the fresh new one.
// The new table is emptied first, then one record is added per old record
// with the sixteen order columns; the engine converts each value to the new
// column's type or refuses it. The old database is opened read-only.
//
// The records are added through the engine's import in one write rather
// than one write per record: a large table moves at the speed of an export
// and import, and the new table holds either none or all of them.
//
// A stop request is honoured between two records: the connections are
// closed, the new database's work is dropped and RunStopped goes on to the
// run. An error in the middle is reported under the routine's name; both
// connections are closed, the new database's work is dropped (it stays the
// fresh template) and the caller skips the rest of the installation, so the
// old database keeps its name and nothing is lost.
#include <array>
#include <cctype>
#include <exception>
#include <istream>
#include <string>

#include "jet/csv_import.h"
#include "shiftwell/migration/migration.h"
#include "shiftwell/migration/order_columns.h"
#include "shiftwell/migration/order_date_text.h"
#include "shiftwell/migration/orders_csv_source.h"
#include "shiftwell/migration/provider_errors.h"

namespace shiftwell::migration {
namespace {

bool isOrdersTable(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == "ORDERS";
}

// An engine status turned into the provider's error.
void check(const jet::Status& status, EngineFailure failure, const Connection& connection) {
    if (!status) throw ProviderError(failure, connection.describe(status.error()));
}

jet::Recordset openTable(Connection& connection, const std::string& table, jet::LockType lock) {
    auto found = connection.database().findTable(table);
    if (!found) throw ProviderError(EngineFailure::TableNotFound, connection.describe(found.error()));
    auto recordset = connection.database().openRecordset(table, lock);
    if (!recordset) {
        throw ProviderError(EngineFailure::ReadFailed, connection.describe(recordset.error()));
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

void checkNewColumns(const jet::Recordset& added, const Connection& connection) {
    const jet::TableDefinition& definition = added.definition();
    for (const OrderColumn& column : kOrderColumns) {
        if (definition.findColumn(column.writeTo) == nullptr) {
            throw ProviderError(EngineFailure::ColumnNotFound,
                                connection.file() + ": table '" + definition.name +
                                    "': Fields: no column '" + column.writeTo + "'");
        }
    }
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
    try {
        GetDbTables();
        transferTables();
        closeTransfer();
        return false;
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

void Migration::emptyNewTable(const std::string& table) {
    const std::string preparing = "Preparing Quorvanta.MDB for transfer...";
    context_.AddProcessingItem(preparing);
    context_.WriteLog(preparing);
    rsDbNew_ = openTable(cnDbNew_, table, jet::LockType::Pessimistic);
    if (!rsDbNew_.eof()) check(rsDbNew_.moveFirst(), EngineFailure::ReadFailed, cnDbNew_);
    while (!rsDbNew_.eof()) {
        check(rsDbNew_.deleteCurrent(), EngineFailure::WriteFailed, cnDbNew_);
        check(rsDbNew_.moveNext(), EngineFailure::ReadFailed, cnDbNew_);
    }
    rsDbNew_.close();
    context_.AddProcessingItem("-------");
}

// The old records go to the engine's import as one stream (see
// OrdersCsvSource): the engine converts each value to the new column's type
// and stores the whole table in one write, or refuses the record it cannot
// store and stores nothing.
void Migration::copyOrders(const std::string& table) {
    context_.AddProcessingItem("TABLE: " + table);
    rsDb_ = openTable(cnDb_, table, jet::LockType::ReadOnly);
    rsDbNew_ = openTable(cnDbNew_, table, jet::LockType::Optimistic);
    if (!rsDb_.eof()) check(rsDb_.moveFirst(), EngineFailure::ReadFailed, cnDb_);
    std::array<std::size_t, kOrderColumns.size()> from{};
    if (!rsDb_.eof()) {
        from = oldColumnIndexes(rsDb_, cnDb_);
        checkNewColumns(rsDbNew_, cnDbNew_);
    }
    const std::string newTable = rsDbNew_.definition().name;
    rsDbNew_.close();
    OrdersCsvSource source(rsDb_, cnDb_, from, [this](const jet::Value& creationDate) {
        context_.AddProcessingItem("Transferring orders for date: " + orderDateText(creationDate));
        context_.DoEvents();
        if (context_.stopRequested()) throw RunStopped();
    });
    std::istream records(&source);
    const auto imported = jet::importCsv(cnDbNew_.database(), newTable, records, cnDb_.file());
    if (source.failure()) std::rethrow_exception(source.failure());
    if (!imported) {
        // A record refused names its line; anything else is the write itself.
        const std::string message = cnDbNew_.describe(imported.error());
        const bool refused = message.find(": line ") != std::string::npos;
        throw ProviderError(refused ? EngineFailure::ValueNotAccepted : EngineFailure::WriteFailed,
                            message);
    }
    const long count = source.records();
    if (count > 0) {
        const std::string transferred =
            std::to_string(count) + " Records transferred to new Quorvanta.MDB...";
        context_.AddProcessingItem(transferred);
        context_.WriteLog(transferred);
    }
    context_.AddProcessingItem("-------");
    rsDb_.close();
}

// Step 9: both connections closed, the new database's work put in place.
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
