// Start-up's check that the download can work: on Windows the registration
// of the Internet transfer control once, now the system's web client
// (web_client.h) with https.
#pragma once

#include "shiftwell/download/web_client.h"
#include "shiftwell/run/run_context.h"

namespace shiftwell::download {

// Start-up's step for the transfer component: True when the download cannot
// work, after the cause on the status line and the box "Can not install
// MsInet.Ocx. Contact Quorvanta for help."; the caller then unloads the
// main window, which ends the program.
bool InstallInetControl(RunContext& context, const ClientBuild& client = installedClient());

}  // namespace shiftwell::download
