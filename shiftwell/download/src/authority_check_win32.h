// [download] ca_file on Windows: the server's certificate chain is built
// with the file's authorities as the only roots, in place of the system's
// store, and checked as an SSL server's chain for the host.
#pragma once

#include <windows.h>
#include <wincrypt.h>
#include <winhttp.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace shiftwell::download {

struct StoreCloser {
    void operator()(HCERTSTORE store) const { CertCloseStore(store, 0); }
};
using AuthorityStore = std::unique_ptr<void, StoreCloser>;

// The certificates of a PEM file, or why it cannot be used.
std::variant<AuthorityStore, std::string> loadAuthorities(const std::string& pemFile);

// Why the certificate the server of `request` showed is refused, or nothing.
std::optional<std::string> serverCertificateProblem(HINTERNET request, const AuthorityStore& authorities,
                                                    const std::wstring& host);

}  // namespace shiftwell::download
