// ReNameMDB: the old database set aside under a name made from the current
// date and time, the filled new database given the old one's name.
//
// Safe to run again after a stop between its two renames or after both:
// without a new database there is nothing to put in place, and the old
// name (the migrated database by then) is left as it is.
#include <cstdio>
#include <ctime>

#include "platform/vb_error.h"
#include "shiftwell/migration/connection_strings.h"
#include "shiftwell/migration/migration.h"
#include "shiftwell/run/upgrade_log.h"

namespace shiftwell::migration {
std::string setAsideName(const std::tm& when) {
    char text[64];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d-%02d:%02d:%02d-Quorvanta.mdb",
                  when.tm_mon + 1, when.tm_mday, when.tm_year + 1900, when.tm_hour, when.tm_min,
                  when.tm_sec);
    std::string name = text;
    for (char& c : name) {
        if (c == ':') c = '-';
    }
    return name;
}

bool Migration::ReNameMDB() {
    if (noDestination("ReNameMDB")) return false;
    try {
        const std::string oldName = context_.m_InstPath + kOldDatabaseName;
        const std::string newDatabase = context_.m_InstPath + kNewDatabaseName;
        const std::string setAside = context_.m_InstPath + setAsideName(clock_ ? clock_() : localNow());
        const std::string line = "Saving existing .MDB file from Quorvanta.MDB to " + setAside;
        context_.AddProcessingItem(line);
        context_.WriteLog(line);
        if (!context_.fileExist(newDatabase)) return false;
        const bool oldExists = context_.fileExist(oldName);
        if (oldExists) {
            refuseHeldFile(oldName, platform::vberr::kPathFileAccess, "Name");
            context_.fs().rename(oldName, setAside);
            context_.record().oldDatabaseKeptAt(setAside);
        }
        if (context_.record().databaseNotMigrated()) {
            context_.AddChangeItem("Not migrated: " + oldName + " could not be opened; " +
                                   (oldExists ? "the old file was kept as " + setAside
                                              : std::string("there was no old file to keep")));
        }
        if (context_.fileExist(newDatabase)) {
            refuseHeldFile(newDatabase, platform::vberr::kPathFileAccess, "Name");
            context_.fs().rename(newDatabase, oldName);
        }
        return false;
    } catch (const platform::VbError& error) {
        context_.MsgBox("ReNameMDB error: " + std::to_string(error.number()));
        return true;
    }
}

}  // namespace shiftwell::migration
