// validateMDB: a fresh copy of the template from Shiftwell's folder into the
// installation, replacing an earlier one, so every run starts from it.
#include "platform/vb_error.h"
#include "shiftwell/migration/connection_strings.h"
#include "shiftwell/migration/migration.h"

namespace shiftwell::migration {

// Guard shared by the file routines. With no install path it shows the routine's name and returns
// true, and the caller then returns without doing any work.
bool Migration::noDestination(const char* routine) {
    if (!context_.m_InstPath.empty()) return false;
    context_.MsgBox(std::string(routine) + " error. No destination path...");
    return true;
}

// Throws before a rename or copy when either connection has path open. Callers catch this like any
// other file error.
void Migration::refuseHeldFile(const std::string& path, int number, const char* routine) const {
    if (cnDb_.holds(context_.fs(), path) || cnDbNew_.holds(context_.fs(), path)) {
        throw platform::VbError(number, std::string(routine) + ": " + path +
                                            " is held open by a database connection");
    }
}

// Returns true only for a caught file error. A missing template is reported and returns false.
bool Migration::validateMDB() {
    if (noDestination("validateMDB")) return false;
    const std::string source = context_.m_AppPath + kNewDatabaseName;
    // Declared outside try so the catch can name it. It stays empty if the error comes before
    // assignment.
    std::string target;
    try {
        if (!context_.fileExist(source)) {
            context_.MsgBox("validateMDB error: " + source + " can not be found to copy.");
            return false;
        }
        target = context_.m_InstPath + kNewDatabaseName;
        // Refuses to overwrite a new database that a connection still holds.
        refuseHeldFile(target, platform::vberr::kPermissionDenied, "FileCopy");
        context_.fs().fileCopy(source, target);
        return false;
    } catch (const platform::VbError& error) {
        const std::string number = std::to_string(error.number());
        // Only path-not-found names both paths in its message.
        if (error.number() == platform::vberr::kPathNotFound) {
            context_.MsgBox("Source: " + source + " Destination: " + target +
                            "  validateMDB error: " + number);
        } else {
            context_.MsgBox("validateMDB error: " + number);
        }
        return true;
    }
}

}  // namespace shiftwell::migration
