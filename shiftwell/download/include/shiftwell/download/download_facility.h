// Start-up's check that the download can work: on Windows the registration
// of the Internet transfer control, here the web client (libcurl) with https.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

}  // namespace shiftwell::download
