// Ed25519 key pairs and signatures for program files. Keys are the raw
// 32 bytes; their text form is base64, as [download] signing_key holds the
// public one.
#pragma once

#include <cstdint>
#include <vector>

namespace releasesigning {

using Bytes = std::vector<std::uint8_t>;

struct KeyPair {
    Bytes privateKey;  // the 32-byte seed
    Bytes publicKey;   // 32 bytes
};

// Throw std::runtime_error naming the OpenSSL call that failed.
KeyPair generateKeyPair();
Bytes publicKeyOf(const Bytes& privateKey);
// The 64-byte signature of `data`.
Bytes sign(const Bytes& privateKey, const Bytes& data);

}  // namespace releasesigning
