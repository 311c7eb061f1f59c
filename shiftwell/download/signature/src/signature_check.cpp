/*
 * Turns the [download] signing_key setting into Ed25519 public keys and decides whether a
 * signature file vouches for a program file. signatureProblem reads the keys and parses the
 * signature file with readReleaseSignature. It then verifies the signature over signedMessage
 * against each key with ed25519Verifies, and only after a match compares the signed statement with
 * the file. The text of the first failing step is returned.
 */
#include "shiftwell/download/signature_check.h"

#include <string_view>

#include "shiftwell/download/base64.h"
#include "shiftwell/download/ed25519_verify.h"
#include "shiftwell/download/release_statement.h"

namespace shiftwell::download {

std::variant<std::vector<PublicKey>, std::string> readSigningKeys(const std::string& text) {
    std::vector<PublicKey> keys;
    // Any run of commas, spaces, tabs or semicolons separates keys; for example, "A, B;C" gives
    // three words.
    const char* separators = ", \t;";
    for (std::size_t at = text.find_first_not_of(separators); at != std::string::npos;) {
        const std::size_t end = text.find_first_of(separators, at);
        const std::string_view word = std::string_view(text).substr(at, end == std::string::npos ? end : end - at);
        const auto key = base64Decode(word);
        // A single bad word rejects the whole setting instead of being skipped.
        if (!key || key->size() != kPublicKeyBytes) {
            return "the signing key ([download] signing_key) '" + std::string(word) +
                   "' is not the base64 text of a 32-byte Ed25519 public key";
        }
        keys.push_back(*key);
        at = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    // Empty text, or text made only of separators, leaves no keys.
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
        // Any one key is enough; once matches is true, the || skips the remaining verifications.
        matches = matches || ed25519Verifies(message, signature.signature, key);
    }
    if (!matches) {
        return "the signature does not match the file";
    }
    // The statement comes from the verified signature file, so these checks judge only signed
    // values.
    return statementProblem(signature.statement, file);
}

}  // namespace shiftwell::download
