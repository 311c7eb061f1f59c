/*
 * Checks an Ed25519 signature with OpenSSL's EVP interface: the raw key becomes an EVP_PKEY, a
 * digest-verify context is set up with it, and the whole message is verified in one call.
 */
#include "shiftwell/download/ed25519_verify.h"

#include <openssl/evp.h>

#include <memory>

namespace shiftwell::download {
namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

bool ed25519Verifies(const std::vector<std::uint8_t>& message, const std::vector<std::uint8_t>& signature,
                     const std::vector<std::uint8_t>& publicKey) {
    // Ed25519 signatures are 64 bytes and public keys 32, so any other length fails before OpenSSL
    // is called.
    if (signature.size() != 64 || publicKey.size() != 32) return false;
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    // The digest is null because Ed25519 hashes internally and works only through the one-shot
    // EVP_DigestVerify.
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // Only 1 is a match; 0 and negative results both come back as false.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(),
                            message.size()) == 1;
}

}  // namespace shiftwell::download
