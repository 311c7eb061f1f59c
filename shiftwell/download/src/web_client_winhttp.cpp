#include <windows.h>
#include <winhttp.h>

#include "shiftwell/download/web_client.h"

namespace shiftwell::download {

// WinHTTP fetches http and https through the system's TLS (Schannel)
// wherever the system supports it at all.
ClientBuild installedClient() {
    ClientBuild client;
    client.name = "WinHTTP";
    if (WinHttpCheckPlatform()) {
        client.protocols = {"http", "https"};
        client.tlsLibrary = "Schannel";
    }
    return client;
}

}  // namespace shiftwell::download
