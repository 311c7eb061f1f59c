// The web client the download runs on: libcurl on Linux, WinHTTP on
// Windows. Start-up checks that it can fetch http and https.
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
    std::string name;        // "libcurl", "WinHTTP"
};

// The build of the web client this program runs with.
ClientBuild installedClient();

// What is missing from a build for the download, or nothing when it can
// fetch http and https.
std::optional<std::string> facilityGap(const ClientBuild& client);

}  // namespace shiftwell::download
