/*
 * Builds the download request address from the base address and the signature's address from a
 * request address. It also builds the local paths of the program file and of its partial download.
 */
#include "shiftwell/download/request_address.h"

#include "shiftwell/download/release_statement.h"

namespace shiftwell::download {

std::string requestAddress(const platform::DownloadSettings& settings) {
    if (settings.baseAddress.empty()) {
        return {};
    }
    return settings.baseAddress + "/cgi-bin/download.cgi" + "?f=dl" + "&v=3&b";
}

std::string signatureAddress(const std::string& request) {
    // An address that already holds a query gets "&sig"; otherwise it gets "?sig".
    return request + (request.find('?') == std::string::npos ? "?sig" : "&sig");
}

std::string destinationPath(const std::string& appFolder) {
    std::string path = appFolder;
    // For example, "C:\App" and "C:\App\" both give "C:\App\" followed by kProgramFile.
    if (path.empty() || path.back() != '\\') {
        path += '\\';
    }
    return path + kProgramFile;
}

std::string partialPath(const std::string& destination) { return destination + ".download"; }

}  // namespace shiftwell::download
