// The system's request to stop a program without windows: Ctrl+C, and the
// stop a service manager sends (SIGINT and SIGTERM; on Windows also
// Ctrl+Break and the closing of the console). After installStopSignals the
// first such request only sets the flag it returns, so that the program
// stops at its next safe point; a second one ends the program as the
// system would have.
#pragma once

#include <atomic>

namespace platform {

const std::atomic<bool>& installStopSignals();

}  // namespace platform
