/*
 * OpenSSL implementation of the key pair and signing functions. Keys pass in and out as raw
 * 32-byte values and live only briefly as EVP_PKEY objects. Each of those objects, and the signing
 * context, is owned by a unique_ptr whose deleter frees it. Every failing call throws through
 * fail, which names that call.
 */
#include "release_signing/release_signing.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <string>


namespace releasesigning {
namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;

[[noreturn]] void fail(const std::string& call) {
    throw std::runtime_error("release signing: " + call + " failed");
}

Key privateKeyFrom(const Bytes& seed) {
    Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size()));
    if (!key) fail("EVP_PKEY_new_raw_private_key");
    return key;
}

// Reads one half of the key into a 32-byte buffer; OpenSSL reports the length it wrote, and
// anything other than success with exactly 32 bytes throws.
Bytes rawKey(EVP_PKEY* key, bool privatePart) {
    Bytes raw(32);
    std::size_t length = raw.size();
    const int ok = privatePart ? EVP_PKEY_get_raw_private_key(key, raw.data(), &length)
                               : EVP_PKEY_get_raw_public_key(key, raw.data(), &length);
    if (ok != 1 || length != raw.size()) fail(privatePart ? "EVP_PKEY_get_raw_private_key" : "EVP_PKEY_get_raw_public_key");
    return raw;
}

}  // namespace

KeyPair generateKeyPair() {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key) fail("EVP_PKEY_Q_keygen");
    // Both halves come from the one generated key, so the pair always matches; the private half is
    // the seed that privateKeyFrom takes back.
    return {rawKey(key.get(), true), rawKey(key.get(), false)};
}

Bytes publicKeyOf(const Bytes& privateKey) { return rawKey(privateKeyFrom(privateKey).get(), false); }

Bytes sign(const Bytes& privateKey, const Bytes& data) {
    Key key = privateKeyFrom(privateKey);
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    // The digest argument is null because Ed25519 hashes the message itself, so the context is set
    // up for one-shot signing of the whole data.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        fail("EVP_DigestSignInit");
    }
    Bytes signature(64);
    std::size_t length = signature.size();
    // One-shot EVP_DigestSign over all of data; the length must come back as exactly 64, or the
    // call counts as failed.
    if (EVP_DigestSign(context.get(), signature.data(), &length, data.data(), data.size()) != 1 ||
        length != signature.size()) {
        fail("EVP_DigestSign");
    }
    return signature;
}

}  // namespace releasesigning
