#include "shiftwell/download/web_client.h"

#include <algorithm>

namespace shiftwell::download {

std::string facilityMissingText() { return "Can not install MsInet.Ocx. Contact Quorvanta for help."; }

std::optional<std::string> facilityGap(const ClientBuild& client) {
    for (const char* protocol : {"http", "https"}) {
        if (std::find(client.protocols.begin(), client.protocols.end(), protocol) == client.protocols.end()) {
            return client.name + " cannot fetch " + protocol;
        }
    }
    if (client.tlsLibrary.empty()) {
        return client.name + " has no TLS library for https";
    }
    return std::nullopt;
}

}  // namespace shiftwell::download
