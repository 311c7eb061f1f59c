// The database migration of one installation at a time, in the folder
// m_InstPath of its RunContext (the data folder, ending with a backslash):
//
//   validateMDB      a fresh copy of the template QuorvantaNew.mdb from
//                    Shiftwell's folder into the installation
//   TransferRecords  the orders of the old Quorvanta.mdb into it
//   ReNameMDB        the old database set aside under a dated name, the new
//                    one named Quorvanta.mdb
//   DeleteAtbLayout  the old layout file deleted
//   DeleteEODFiles   the EOD files of the data locations in the index deleted
//
// It owns the two connections (cnDb to the old database, cnDbNew to the
// new one), their flags and the old database's table list, from one
// installation to the next. Each routine traps its own errors and reports
// them under its own name.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jet/recordset.h"
#include "shiftwell/migration/connection.h"
#include "shiftwell/run/phases.h"
#include "shiftwell/run/run_context.h"

namespace shiftwell::migration {

class Migration final : public MigrationPhases {
public:
    using Clock = std::function<std::tm()>;

    // clock: the local time for the set-aside name (the system's when empty).
    explicit Migration(RunContext& context, Clock clock = {});
    ~Migration() override;

    bool validateMDB() override;
    bool TransferRecords() override;
    bool ReNameMDB() override;
    bool DeleteAtbLayout() override;
    bool DeleteEODFiles() override;
    void CloseConnections() override;

    // Opening the databases of m_InstPath: false on success, true on failure.
    bool dbOpen();
    bool dbOpenNew();
    // Fills DbTables with the old database's user tables, opening it first
    // when it is not open. Engine failures are thrown (ProviderError).
    void GetDbTables();

    bool m_DbOpenFl = false;
    bool m_DbNewOpenFl = false;
    // Names of the old database's user tables in catalog order; at least one
    // element, the last one empty when there are none.
    std::vector<std::string> DbTables{std::string()};
    const Connection& cnDb() const { return cnDb_; }
    const Connection& cnDbNew() const { return cnDbNew_; }

private:
    bool openConnection(Connection& connection, const std::string& connectionString,
                        Access access, bool& openFlag);
    void transferTables();
    void emptyNewTable(const std::string& table);
    bool oldTableIsEmpty(const std::string& table);
    void copyOrders(const std::string& table);
    void closeTransfer();
    void abandonTransfer();
    // Platform error 75 (the file is held open) for a database path that a
    // connection of this migration holds.
    void refuseHeldFile(const std::string& path, int number, const char* routine) const;
    bool noDestination(const char* routine);

    RunContext& context_;
    Clock clock_;
    Connection cnDb_;
    Connection cnDbNew_;
    jet::Recordset rsDb_;
    jet::Recordset rsDbNew_;
    // Lines that hold only once the new database is saved (the count and
    // its rule), with whether each goes to the log too.
    std::vector<std::pair<std::string, bool>> afterSave_;
    // The orders copied, for the run's record once the new database is saved.
    std::optional<std::int64_t> transferred_;
};

// The name the old database is set aside under: mm-dd-yyyy-hh-mm-ss-Quorvanta.mdb.
std::string setAsideName(const std::tm& when);

}  // namespace shiftwell::migration
