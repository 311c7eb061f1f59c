#include "shiftwell/download/signature_check.h"

#include <openssl/evp.h>

#include <memory>
#include <string_view>

#include "shiftwell/download/base64.h"

namespace shiftwell::download {
namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

bool signatureMatches(const std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& signature,
                      const std::vector<std::uint8_t>& publicKey) {
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), file.data(),
                            file.size()) == 1;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readSignature(const std::vector<std::uint8_t>& delivered) {
    if (delivered.size() == kSignatureBytes) {
        return delivered;
    }
    const std::string_view text(reinterpret_cast<const char*>(delivered.data()), delivered.size());
    auto decoded = base64Decode(text);
    if (!decoded || decoded->size() != kSignatureBytes) {
        return std::nullopt;
    }
    return decoded;
}

std::optional<std::string> signatureProblem(const std::vector<std::uint8_t>& file,
                                            const std::vector<std::uint8_t>& deliveredSignature,
                                            const std::string& signingKey) {
    if (signingKey.empty()) {
        return "the signing key is missing ([download] signing_key is not set)";
    }
    const auto publicKey = base64Decode(signingKey);
    if (!publicKey || publicKey->size() != kPublicKeyBytes) {
        return "the signing key ([download] signing_key) is not the base64 text of a 32-byte "
               "Ed25519 public key";
    }
    const auto signature = readSignature(deliveredSignature);
    if (!signature) {
        return "the signature is neither 64 bytes nor their base64 text";
    }
    if (!signatureMatches(file, *signature, *publicKey)) {
        return "the signature does not match the file";
    }
    return std::nullopt;
}

}  // namespace shiftwell::download
