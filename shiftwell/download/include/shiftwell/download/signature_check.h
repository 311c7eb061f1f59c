// The check that a program file is the genuine one: an Ed25519 signature
// over the file's exact bytes, verified with the public key of the
// [download] signing_key setting (base64 of the 32-byte key).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shiftwell::download {

inline constexpr std::size_t kSignatureBytes = 64;
inline constexpr std::size_t kPublicKeyBytes = 32;
// The largest signature file taken, on disk or from the server.
inline constexpr std::size_t kSignatureFileLimit = 4096;

// The signature as delivered: 64 raw bytes, or the same base64-encoded.
// Nothing when it is neither.
std::optional<std::vector<std::uint8_t>> readSignature(const std::vector<std::uint8_t>& delivered);

// Why the file is not accepted, or nothing when the signature is good. The
// reason reads as the end of a sentence ("the signature does not match the
// file").
std::optional<std::string> signatureProblem(const std::vector<std::uint8_t>& file,
                                            const std::vector<std::uint8_t>& deliveredSignature,
                                            const std::string& signingKey);

}  // namespace shiftwell::download
