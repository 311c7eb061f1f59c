// The two connections of an installation and the old database's table
// list: dbOpen, dbOpenNew, GetDbTables, and their closing at shut-down.
#include <string>
#include <utility>

#include "shiftwell/migration/connection_strings.h"
#include "shiftwell/migration/migration.h"
#include "shiftwell/migration/provider_errors.h"

namespace shiftwell::migration {

bool Migration::openConnection(Connection& connection, const std::string& connectionString,
                               Access access, bool& openFlag) {
    // The property set before Open applies: Open itself is given no string.
    connection.Open(context_.fs(), connectionString, "Admin", "", access);
    openFlag = true;
    return false;
}

bool Migration::dbOpen() {
    if (context_.m_InstPath.empty()) {
        m_DbOpenFl = false;
        return true;
    }
    try {
        return openConnection(cnDb_, oldDatabaseConnectionString(context_.m_InstPath),
                              Access::Read, m_DbOpenFl);
    } catch (const ProviderError& error) {
        m_DbOpenFl = false;
        // Into the log as well: the old database cannot be migrated, and the
        // operator must find out why and where its file was kept.
        const std::string line = "Error opening database. Err =" + std::to_string(error.number());
        context_.AddProcessingItem(line);
        context_.WriteLog(line);
        context_.record().databaseNotMigrated(line + " (" + error.what() + ")");
        return true;
    }
}

bool Migration::dbOpenNew() {
    if (context_.m_InstPath.empty()) {
        m_DbNewOpenFl = false;
        return true;
    }
    try {
        return openConnection(cnDbNew_, newDatabaseConnectionString(context_.m_InstPath),
                              Access::Write, m_DbNewOpenFl);
    } catch (const ProviderError& error) {
        m_DbNewOpenFl = false;
        const std::string line = "Error opening new database. Err =" + std::to_string(error.number());
        context_.AddProcessingItem(line);
        context_.WriteLog(line);
        context_.record().databaseNotMigrated(line + " (" + error.what() + ")");
        return true;
    }
}

void Migration::GetDbTables() {
    DbTables.assign(1, std::string());
    if (!m_DbOpenFl && dbOpen()) {
        return;
    }
    auto catalog = cnDb_.database().catalog();
    if (!catalog) {
        throw ProviderError(EngineFailure::ReadFailed, cnDb_.describe(catalog.error()));
    }
    std::size_t counter = 0;
    for (const jet::CatalogEntry& table : *catalog) {
        if (table.adoxType != "TABLE") continue;
        if (counter >= DbTables.size()) DbTables.resize(counter + 1);
        DbTables[counter] = table.name;
        ++counter;
    }
}

void Migration::CloseConnections() {
    rsDb_.close();
    rsDbNew_.close();
    if (cnDb_.isOpen()) cnDb_.Close();
    m_DbOpenFl = false;
    if (cnDbNew_.isOpen()) {
        try {
            cnDbNew_.Close();
        } catch (const ProviderError&) {
            // Shut-down: the new database keeps the content it had when opened.
        }
    }
    m_DbNewOpenFl = false;
}

Migration::Migration(RunContext& context, Clock clock)
    : context_(context), clock_(std::move(clock)) {}

Migration::~Migration() { CloseConnections(); }

}  // namespace shiftwell::migration
