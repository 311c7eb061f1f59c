// Start-up's check that the download can work: on Windows the registration
// of the Internet transfer control, here the web client (libcurl) with https.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shiftwell/run/run_context.h"

namespace shiftwell::download {

// "Can not install MsInet.Ocx. Contact Quorvanta for help."
std::string facilityMissingText();

// The protocols and the TLS library of a web client build.
struct ClientBuild {
    std::vector<std::string> protocols;
    std::string tlsLibrary;  // empty when built without TLS
};

// The build of the web client this program runs with.
ClientBuild installedClient();

// What is missing from a build for the download, or nothing when it can
// fetch http and https.
std::optional<std::string> facilityGap(const ClientBuild& client);

// Start-up's step for the transfer component: True when the download cannot
// work, after the cause on the status line and the box "Can not install
// MsInet.Ocx. Contact Quorvanta for help."; the caller then unloads the
// main window, which ends the program.
bool InstallInetControl(RunContext& context, const ClientBuild& client = installedClient());

}  // namespace shiftwell::download
