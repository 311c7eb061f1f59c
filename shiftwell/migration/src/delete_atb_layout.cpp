// DeleteAtbLayout: the old layout file QuorAtbLayout.atb deleted.
#include "platform/vb_error.h"
#include "shiftwell/migration/migration.h"

namespace shiftwell::migration {

// Returns true only when a file error was caught and shown. A missing destination path and a
// missing layout file both return false.
bool Migration::DeleteAtbLayout() {
    if (noDestination("DeleteAtbLayout")) return false;
    try {
        // The file name is appended straight to m_InstPath, so the path must already end with its
        // separator.
        const std::string path = context_.m_InstPath + "QuorAtbLayout.atb";
        if (context_.fileExist(path)) {
            context_.fs().kill(path);
            const std::string line = "Deleted: " + path;
            context_.AddProcessingItem(line);
            context_.WriteLog(line);
        }
        return false;
    } catch (const platform::VbError& error) {
        context_.MsgBox("DeleteAtbLayout error: " + std::to_string(error.number()));
        return true;
    }
}

}  // namespace shiftwell::migration
