// The Ed25519 check (RFC 8032) of a signature over a message. One
// implementation per system, chosen at build time: OpenSSL on Linux
// (ed25519_verify_openssl.cpp), libgcrypt on Windows
// (ed25519_verify_gcrypt.cpp, Debian's libgcrypt-mingw-w64-dev).
#pragma once

#include <cstdint>
#include <vector>

namespace shiftwell::download {

// True only when the 64-byte signature over the message verifies with the
// 32-byte public key; a signature or key of another length never does.
bool ed25519Verifies(const std::vector<std::uint8_t>& message, const std::vector<std::uint8_t>& signature,
                     const std::vector<std::uint8_t>& publicKey);

}  // namespace shiftwell::download
