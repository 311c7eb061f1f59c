/*
 * Checks a WinHTTP server certificate against authorities from a PEM file instead of the system's
 * roots. loadAuthorities fills an in-memory certificate store from the file.
 * serverCertificateProblem then takes the certificate from an open request and builds its chain
 * with a chain engine whose only roots are that store. It lets chainProblem judge the chain's own
 * status and its root, and last applies the SSL server policy for the host name. Each step returns
 * a message when it refuses and nothing when it accepts.
 */
#include "authority_check_win32.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "wide_text_win32.h"

namespace shiftwell::download {
namespace {

// The block markers searched for in the PEM text; any text outside these blocks is ignored.
constexpr char kBegin[] = "-----BEGIN CERTIFICATE-----";
constexpr char kEnd[] = "-----END CERTIFICATE-----";

// Deleters for unique_ptr, so the certificate, chain and engine handles are released on every
// return path.
struct CertificateFreer {
    void operator()(PCCERT_CONTEXT certificate) const { CertFreeCertificateContext(certificate); }
};
struct ChainFreer {
    void operator()(PCCERT_CHAIN_CONTEXT chain) const { CertFreeCertificateChain(chain); }
};
struct EngineFreer {
    void operator()(HCERTCHAINENGINE engine) const { CertFreeCertificateChainEngine(engine); }
};

// What the built chain says itself, before the SSL policy: not every
// system's policy turns a chain that stops short of a root into an error,
// so the chain must reach a root, and that root must be one of the
// settings' authorities.
std::optional<std::string> chainProblem(const CERT_CHAIN_CONTEXT& chain, const AuthorityStore& authorities) {
    // One word of flag bits describes the whole chain. The groups below are tested in order, so an
    // unknown root is reported before expiry, and expiry before the other invalid states.
    const DWORD trust = chain.TrustStatus.dwErrorStatus;
    if (chain.cChain == 0 || chain.rgpChain[0]->cElement == 0 ||
        (trust & (CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_UNTRUSTED_ROOT)) != 0) {
        return "the certificate's authority is not one of [download] ca_file";
    }
    if ((trust & CERT_TRUST_IS_NOT_TIME_VALID) != 0) {
        return "the certificate is expired or not yet valid";
    }
    // kBroken gathers the remaining flags that refuse the chain; the message carries the whole
    // status word in decimal.
    constexpr DWORD kBroken = CERT_TRUST_IS_NOT_SIGNATURE_VALID | CERT_TRUST_IS_REVOKED | CERT_TRUST_IS_CYCLIC |
                              CERT_TRUST_INVALID_BASIC_CONSTRAINTS | CERT_TRUST_IS_NOT_VALID_FOR_USAGE;
    if ((trust & kBroken) != 0) {
        return "the certificate is not valid (trust status " + std::to_string(trust) + ")";
    }
    const CERT_SIMPLE_CHAIN& simple = *chain.rgpChain[0];
    // The last element of the first simple chain is its top, the root, which must itself be found
    // in the authorities store by CERT_FIND_EXISTING.
    const PCCERT_CONTEXT root = simple.rgpElement[simple.cElement - 1]->pCertContext;
    const PCCERT_CONTEXT found =
        CertFindCertificateInStore(authorities.get(), X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, root, nullptr);
    if (found == nullptr) {
        return "the certificate's authority is not one of [download] ca_file";
    }
    // The found context is a reference that must be released here.
    CertFreeCertificateContext(found);
    return std::nullopt;
}

}  // namespace

std::variant<AuthorityStore, std::string> loadAuthorities(const std::string& pemFile) {
    // The name goes through win32::wide into a filesystem path, and the file is read whole in
    // binary mode.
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
    // Each search restarts one byte past the last BEGIN, so each block is visited once; a BEGIN
    // without a matching END ends the scan.
    for (std::size_t at = text.find(kBegin); at != std::string::npos; at = text.find(kBegin, at + 1)) {
        const std::size_t end = text.find(kEnd, at);
        if (end == std::string::npos) break;
        // sizeof kEnd counts the terminating zero, hence the minus one: the block runs from BEGIN
        // through the end of the END marker.
        const std::string block = text.substr(at, end + sizeof kEnd - 1 - at);
        DWORD size = 0;
        // The first call asks only for the decoded size; a block that fails to decode is skipped
        // rather than failing the whole file.
        if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                                  &size, nullptr, nullptr)) {
            continue;
        }
        std::string der(size, '\0');
        // The second call decodes into der, and the certificate is added to the store.
        // CERT_STORE_ADD_USE_EXISTING lets a certificate listed twice be kept once without an
        // error.
        if (CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER,
                                 reinterpret_cast<BYTE*>(der.data()), &size, nullptr, nullptr) &&
            CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING,
                                             reinterpret_cast<const BYTE*>(der.data()), size,
                                             CERT_STORE_ADD_USE_EXISTING, nullptr)) {
            ++added;
        }
    }
    // The file is refused only when it held no usable block at all.
    if (added == 0) {
        return std::string("it holds no PEM certificate");
    }
    return store;
}

std::optional<std::string> serverCertificateProblem(HINTERNET request, const AuthorityStore& authorities,
                                                    const std::wstring& host) {
    PCCERT_CONTEXT raw = nullptr;
    // This option yields a certificate context pointer, so the buffer is the pointer itself.
    DWORD size = sizeof raw;
    if (!WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &raw, &size) || raw == nullptr) {
        return "the server showed no certificate";
    }
    const std::unique_ptr<const CERT_CONTEXT, CertificateFreer> certificate(raw);

    CERT_CHAIN_ENGINE_CONFIG config{};
    // The structure's form of Windows 7, the first with hExclusiveRoot: every
    // later system takes it, while Wine refuses the longer form of Windows 8
    // (dwExclusiveFlags, unused here), which failed every download over
    // https with [download] ca_file.
    config.cbSize = offsetof(CERT_CHAIN_ENGINE_CONFIG, hExclusiveTrustedPeople) + sizeof(HCERTSTORE);
    // The store becomes the engine's only trusted roots.
    config.hExclusiveRoot = authorities.get();
    HCERTCHAINENGINE rawEngine = nullptr;
    if (!CertCreateCertificateChainEngine(&config, &rawEngine)) {
        return "the certificate chain cannot be checked";
    }
    const std::unique_ptr<void, EngineFreer> engine(rawEngine);

    CERT_CHAIN_PARA parameters{};
    parameters.cbSize = sizeof parameters;
    PCCERT_CHAIN_CONTEXT rawChain = nullptr;
    // The certificate's own store supplies the intermediates the server sent with it.
    if (!CertGetCertificateChain(engine.get(), certificate.get(), nullptr, certificate->hCertStore, &parameters, 0,
                                 nullptr, &rawChain)) {
        return "the certificate chain cannot be built";
    }
    const std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFreer> chain(rawChain);
    if (auto problem = chainProblem(*chain, authorities)) {
        return problem;
    }

    // Copied because pwszServerName takes a modifiable pointer and host is const.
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
    // Known policy errors get the same messages chainProblem gives, so a refusal reads the same
    // whichever step finds it; other codes are shown in decimal.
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
