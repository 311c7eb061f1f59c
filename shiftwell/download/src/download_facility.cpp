#include "shiftwell/download/download_facility.h"

#include <curl/curl.h>

#include <algorithm>

namespace shiftwell::download {

std::string facilityMissingText() { return "Can not install MsInet.Ocx. Contact Quorvanta for help."; }

ClientBuild installedClient() {
    ClientBuild client;
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info == nullptr) {
        return client;
    }
    for (const char* const* p = info->protocols; p != nullptr && *p != nullptr; ++p) {
        client.protocols.emplace_back(*p);
    }
    if (info->ssl_version != nullptr) {
        client.tlsLibrary = info->ssl_version;
    }
    return client;
}

std::optional<std::string> facilityGap(const ClientBuild& client) {
    for (const char* protocol : {"http", "https"}) {
        if (std::find(client.protocols.begin(), client.protocols.end(), protocol) ==
            client.protocols.end()) {
            return std::string("libcurl cannot fetch ") + protocol;
        }
    }
    if (client.tlsLibrary.empty()) {
        return "libcurl has no TLS library for https";
    }
    return std::nullopt;
}

}  // namespace shiftwell::download

namespace shiftwell::download {

bool InstallInetControl(RunContext& context, const ClientBuild& client) {
    const auto gap = facilityGap(client);
    if (!gap) {
        return false;
    }
    context.Status(*gap);
    context.MsgBox(facilityMissingText());
    return true;
}

}  // namespace shiftwell::download
