#include <curl/curl.h>

#include "shiftwell/download/web_client.h"

namespace shiftwell::download {

ClientBuild installedClient() {
    ClientBuild client;
    client.name = "libcurl";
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

}  // namespace shiftwell::download
