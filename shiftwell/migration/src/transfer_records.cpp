// TransferRecords: the orders of the old database into the fresh new one.
// The new table is emptied first, then one record is added per old record
// with the sixteen order columns; the engine converts each value to the new
// column's type or refuses it. The old database is opened read-only.
//
// An error in the middle is reported under the routine's name; both
// connections are closed, the new database's work is dropped (it stays the
// fresh template) and the caller skips the rest of the installation, so the
// old database keeps its name and nothing is lost.
#include <array>
#include <cctype>
#include <string>

#include "platform/vb_error.h"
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

void Migration::copyOrders(const std::string& table) {
    context_.AddProcessingItem("TABLE: " + table);
    rsDb_ = openTable(cnDb_, table, jet::LockType::ReadOnly);
    rsDbNew_ = openTable(cnDbNew_, table, jet::LockType::Optimistic);
    long count = 0;
    if (!rsDb_.eof()) {
        check(rsDb_.moveFirst(), EngineFailure::ReadFailed, cnDb_);
        count = 1;
    }
    std::array<std::size_t, kOrderColumns.size()> from{};
    if (!rsDb_.eof()) {
        from = oldColumnIndexes(rsDb_, cnDb_);
        checkNewColumns(rsDbNew_, cnDbNew_);
    }
    while (!rsDb_.eof()) {
        auto record = rsDb_.currentValuesView();
        if (!record) throw ProviderError(EngineFailure::ReadFailed, cnDb_.describe(record.error()));
        const std::vector<jet::Value>& values = **record;
        check(rsDbNew_.addNew(), EngineFailure::WriteFailed, cnDbNew_);
        for (std::size_t i = 0; i < kOrderColumns.size(); ++i) {
            check(rsDbNew_.setField(kOrderColumns[i].writeTo, values[from[i]]),
                  EngineFailure::ValueNotAccepted, cnDbNew_);
        }
        check(rsDbNew_.update(), EngineFailure::WriteFailed, cnDbNew_);
        context_.AddProcessingItem("Transferring orders for date: " +
                                   orderDateText(values[from[0]]));
        context_.DoEvents();
        check(rsDb_.moveNext(), EngineFailure::ReadFailed, cnDb_);
        if (!rsDb_.eof()) ++count;
    }
    if (count > 0) {
        const std::string transferred =
            std::to_string(count) + " Records transferred to new Quorvanta.MDB...";
        context_.AddProcessingItem(transferred);
        context_.WriteLog(transferred);
    }
    context_.AddProcessingItem("-------");
    rsDb_.close();
    rsDbNew_.close();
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
