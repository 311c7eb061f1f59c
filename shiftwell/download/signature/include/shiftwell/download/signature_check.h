// The check that a program file is the genuine one for this upgrade: an
// Ed25519 signature over the file's release statement and its exact bytes
// (release_statement.h), verified with one of the public keys of the
// [download] signing_key setting, and a statement that names this upgrade's
// file, version and edition.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shiftwell::download {

inline constexpr std::size_t kSignatureBytes = 64;
inline constexpr std::size_t kPublicKeyBytes = 32;
// The largest signature file taken, on disk or from the server.
inline constexpr std::size_t kSignatureFileLimit = 4096;

using PublicKey = std::vector<std::uint8_t>;

// The keys of [download] signing_key: one or more base64 texts of 32-byte
// Ed25519 public keys, separated by commas or blanks (more than one while a
// key is being replaced). Why they cannot be used, when they cannot.
std::variant<std::vector<PublicKey>, std::string> readSigningKeys(const std::string& text);

// Why the file is not accepted, or nothing when its signature file (the
// bytes of FILE.sig) verifies with one of the keys and its statement is for
// this upgrade. The reason reads as the end of a sentence ("the signature
// does not match the file").
std::optional<std::string> signatureProblem(const std::vector<std::uint8_t>& file,
                                            const std::vector<std::uint8_t>& signatureFile,
                                            const std::string& signingKeys);

}  // namespace shiftwell::download
