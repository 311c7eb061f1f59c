// The part of start-up and shut-down that the run core owns: the program's
// folder as current directory, the initial tables, the removal of an old
// program file, and the shut-down with the closing line of the log.
#include <string>

#include "platform/vb_error.h"
#include "shiftwell/run/frm_main.h"

namespace shiftwell {

bool FrmMain::StartUp() {
    try {
        fs().setCurrentDirectory(programFolder());
    } catch (const platform::VbError& error) {
        MsgBox("Form_Load error: " + std::to_string(error.number()) + " " + programFolder());
        return false;
    }
    OldNewPathCnt = 0;
    OldNewPathTbl.assign(1, OldNewPath{});
    m_AppPath = programFolder();
    if (m_AppPath.empty() || m_AppPath.back() != '\\') {
        m_AppPath += '\\';
    }
    // The new program file is always fetched afresh; a stale one left behind
    // would otherwise be deployed.
    if (!dryRun_ && fileExist(kProgramFileName)) {
        try {
            fs().kill(kProgramFileName);
        } catch (const platform::VbError& error) {
            MsgBox("Form_Load error: " + std::to_string(error.number()) +
                   " Can not delete the old " + m_AppPath + kProgramFileName);
            return false;
        }
    }
    ChangeList.assign(1, std::string());
    // What an earlier run left unfinished is known before anything else.
    return ReadStoppedRun();
}

void FrmMain::DeleteTempFiles() {
    for (const char* name : {"Whatever0.txt", "Whatever1.txt", "Whatever2.txt", "Whatever3.txt"}) {
        const std::string path = m_AppPath + name;
        if (!fileExist(path)) {
            continue;
        }
        try {
            fs().kill(path);
        } catch (const platform::VbError& error) {
            MsgBox("DeleteTempFiles error: " + std::to_string(error.number()) + " " + path);
        }
    }
}

void FrmMain::UnloadMainWindow() {
    if (closed_) {
        return;
    }
    closed_ = true;
    if (phases_.migration != nullptr) {
        phases_.migration->CloseConnections();
    }
    if (!dryRun_) {
        DeleteTempFiles();
    }
    if (phases_.dialogs != nullptr) {
        phases_.dialogs->unloadAll();
    }
    log().finish();
    view().mainWindowClosed();
}

}  // namespace shiftwell
