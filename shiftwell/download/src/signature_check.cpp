/*
 * Reads the signing keys from the setting and judges a signature file against a program file, with
 * OpenSSL doing the Ed25519 check. signatureProblem runs readSigningKeys, then
 * readReleaseSignature, then verifies signedMessage against each key through signatureMatches, and
 * last calls statementProblem. It returns the text of the first step that refuses.
 */
#include "shiftwell/download/signature_check.h"

#include <openssl/evp.h>

#include <memory>
#include <string_view>

#include "shiftwell/download/base64.h"
#include "shiftwell/download/release_statement.h"

namespace shiftwell::download {
namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Checks no lengths itself: keys reach it held to kPublicKeyBytes by readSigningKeys, and
// signatures held to kSignatureBytes by readReleaseSignature.
bool signatureMatches(const std::vector<std::uint8_t>& message, const std::vector<std::uint8_t>& signature,
                      const PublicKey& publicKey) {
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // Any result other than 1 counts as no match.
    return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(),
                            message.size()) == 1;
}

}  // namespace

std::variant<std::vector<PublicKey>, std::string> readSigningKeys(const std::string& text) {
    std::vector<PublicKey> keys;
    const char* separators = ", \t;";
    // Walks the words between runs of separators; at becomes npos after the last word, which ends
    // the loop.
    for (std::size_t at = text.find_first_not_of(separators); at != std::string::npos;) {
        const std::size_t end = text.find_first_of(separators, at);
        const std::string_view word = std::string_view(text).substr(at, end == std::string::npos ? end : end - at);
        const auto key = base64Decode(word);
        if (!key || key->size() != kPublicKeyBytes) {
            return "the signing key ([download] signing_key) '" + std::string(word) +
                   "' is not the base64 text of a 32-byte Ed25519 public key";
        }
        keys.push_back(*key);
        // For example, " A;;B " gives the words "A" and "B": find_first_not_of skips the run ";;",
        // and the trailing space leaves npos.
        at = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    // A setting that is empty or holds only separators yields no keys.
    if (keys.empty()) {
        return std::string("the signing key is missing ([download] signing_key is not set)");
    }
    return keys;
}

std::optional<std::string> signatureProblem(const std::vector<std::uint8_t>& file,
                                            const std::vector<std::uint8_t>& signatureFile,
                                            const std::string& signingKeys) {
    const auto keys = readSigningKeys(signingKeys);
    if (const auto* problem = std::get_if<std::string>(&keys)) {
        return *problem;
    }
    const auto release = readReleaseSignature(signatureFile);
    if (const auto* problem = std::get_if<std::string>(&release)) {
        return *problem;
    }
    const ReleaseSignature& signature = std::get<ReleaseSignature>(release);
    const std::vector<std::uint8_t> message = signedMessage(signature.statement, file);
    bool matches = false;
    for (const PublicKey& key : std::get<std::vector<PublicKey>>(keys)) {
        // Once any key matches, the || stops further verification.
        matches = matches || signatureMatches(message, signature.signature, key);
    }
    if (!matches) {
        return "the signature does not match the file";
    }
    // The statement is compared only after the signature holds, so it reflects signed values.
    return statementProblem(signature.statement, file);
}

}  // namespace shiftwell::download
