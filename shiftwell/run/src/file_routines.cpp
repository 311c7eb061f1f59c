// fileExist, DirectoryExist and RestoreAppDir.
#include "shiftwell/run/frm_main.h"

#include "platform/vb_error.h"

namespace shiftwell {
bool FrmMain::fileExist(std::string_view path) {
    try {
        return !fs_.dir(path, platform::attr::kNormal).empty();
    } catch (const platform::VbError& error) {
        Status("Error in fileExist: " + std::to_string(error.number()));
        return false;
    }
}

bool FrmMain::DirectoryExist(std::string_view path) {
    try {
        return !fs_.dir(path, platform::attr::kDirectory).empty();
    } catch (const platform::VbError& error) {
        Status("Error in DirectoryExist: " + std::to_string(error.number()));
        return false;
    }
}

void FrmMain::RestoreAppDir() {
    std::string current = fs_.curDir();
    if (current.empty() || current.back() != '\\') {
        current += '\\';
    }
    if (current == m_AppPath) {
        return;
    }
    try {
        fs_.setCurrentDirectory(m_AppPath);
    } catch (const platform::VbError& error) {
        Status("Error in RestoreAppDir: " + std::to_string(error.number()));
    }
}

}  // namespace shiftwell
