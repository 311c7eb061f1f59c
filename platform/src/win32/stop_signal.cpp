#include "platform/stop_signal.h"

#include <windows.h>

namespace platform {
namespace {

std::atomic<bool> stopAsked{false};

BOOL WINAPI askToStop(DWORD event) {
    if (stopAsked.exchange(true)) {
        return FALSE;  // the second request: the system's default, the end
    }
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            return TRUE;
        default:
            // The console is closing (or the session ending): the system ends
            // the program once this returns, so it waits here while the run
            // reaches its safe point; the program's exit ends the wait.
            Sleep(INFINITE);
            return TRUE;
    }
}

}  // namespace

const std::atomic<bool>& installStopSignals() {
    SetConsoleCtrlHandler(askToStop, TRUE);
    return stopAsked;
}

}  // namespace platform
