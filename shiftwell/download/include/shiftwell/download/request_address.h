// Where the new program file is fetched from and where it goes.
#pragma once

#include <string>

#include "platform/settings.h"

namespace shiftwell::download {

// The request for the program file: the server's base address followed by
// "/cgi-bin/download.cgi?f=dl&v=3&b". Empty when no base address is set.
std::string requestAddress(const platform::DownloadSettings& settings);

// The request for the program file's signature: the address the file came
// from followed by "&sig" ("?sig" when it has no query).
std::string signatureAddress(const std::string& request);

// Shiftwell's folder, with a backslash added when it lacks one, + "Quorvanta.Exe".
std::string destinationPath(const std::string& appFolder);

// The name the file is written under until it is complete and verified.
std::string partialPath(const std::string& destination);

}  // namespace shiftwell::download
