#include "authority_check_win32.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "wide_text_win32.h"

namespace shiftwell::download {
namespace {

constexpr char kBegin[] = "-----BEGIN CERTIFICATE-----";
constexpr char kEnd[] = "-----END CERTIFICATE-----";

struct CertificateFreer {
    void operator()(PCCERT_CONTEXT certificate) const { CertFreeCertificateContext(certificate); }
};
struct ChainFreer {
    void operator()(PCCERT_CHAIN_CONTEXT chain) const { CertFreeCertificateChain(chain); }
};
struct EngineFreer {
    void operator()(HCERTCHAINENGINE engine) const { CertFreeCertificateChainEngine(engine); }
};

}  // namespace

std::variant<AuthorityStore, std::string> loadAuthorities(const std::string& pemFile) {
    std::ifstream in(std::filesystem::path(win32::wide(pemFile)), std::ios::binary);
    if (!in) {
        return std::string("the file cannot be opened");
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    AuthorityStore store(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
    if (!store) {
        return std::string("no certificate store can be made");
    }
    int added = 0;
    for (std::size_t at = text.find(kBegin); at != std::string::npos; at = text.find(kBegin, at + 1)) {
        const std::size_t end = text.find(kEnd, at);
        if (end == std::string::npos) break;
        const std::string block = text.substr(at, end + sizeof kEnd - 1 - at);
        DWORD size = 0;
        if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                                  &size, nullptr, nullptr)) {
            continue;
        }
        std::string der(size, '\0');
        if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                                 reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr) &&
            CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING,
                                             reinterpret_cast<const BYTE*>(der.data()), size,
                                             CERT_STORE_ADD_USE_EXISTING, nullptr)) {
            ++added;
        }
    }
    if (added == 0) {
        return std::string("it holds no PEM certificate");
    }
    return store;
}

std::optional<std::string> serverCertificateProblem(HINTERNET request, const AuthorityStore& authorities,
                                                    const std::wstring& host) {
    PCCERT_CONTEXT raw = nullptr;
    DWORD size = sizeof raw;
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &raw, &size) || raw == nullptr) {
        return "the server showed no certificate";
    }
    const std::unique_ptr<const CERT_CONTEXT, CertificateFreer> certificate(raw);

    CERT_CHAIN_ENGINE_CONFIG config{};
    config.cbSize = sizeof config;
    config.hExclusiveRoot = authorities.get();
    HCERTCHAINENGINE rawEngine = nullptr;
    if (!CertCreateCertificateChainEngine(&config, &rawEngine)) {
        return "the certificate chain cannot be checked";
    }
    const std::unique_ptr<void, EngineFreer> engine(rawEngine);

    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    PCCERT_CHAIN_CONTEXT rawChain = nullptr;
    if (!CertGetCertificateChain(engine.get(), certificate.get(), nullptr, certificate->hCertStore, &parameters, 0,
                                 nullptr, &rawChain)) {
        return "the certificate chain cannot be built";
    }
    const std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer> chain(rawChain);

    std::wstring serverName = host;
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.pwszServerName = serverName.data();
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain.get(), &policy, &status)) {
        return "the certificate chain cannot be checked";
    }
    switch (status.dwError) {
        case 0:
            return std::nullopt;
        case static_cast<DWORD>(CERT_E_UNTRUSTEDROOT):
        case static_cast<DWORD>(CERT_E_CHAINING):
            return "the certificate's authority is not one of [download] ca_file";
        case static_cast<DWORD>(CERT_E_CN_NO_MATCH):
            return "the certificate does not name the host";
        case static_cast<DWORD>(CERT_E_EXPIRED):
            return "the certificate is expired or not yet valid";
        default:
            return "the certificate is not valid (error " + std::to_string(status.dwError) + ")";
    }
}

}  // namespace shiftwell::download
