// Ed25519 key pairs and the signature files of program files. Keys are the
// raw 32 bytes; their text form is base64, as [download] signing_key holds
// the public one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace releasesigning {

using Bytes = std::vector<std::uint8_t>;

struct KeyPair {
    Bytes privateKey;  // the 32-byte seed
    Bytes publicKey;   // 32 bytes
};

// Throw std::runtime_error naming the library call that failed (OpenSSL, or
// libgcrypt in the Windows build).
KeyPair generateKeyPair();
Bytes publicKeyOf(const Bytes& privateKey);
// The 64-byte signature of `data`.
Bytes sign(const Bytes& privateKey, const Bytes& data);

// What a release states about its program file.
struct Release {
    std::string fileName;  // "Quorvanta.Exe"
    std::string version;   // the version the upgrade asks for, "3"
    std::string edition;   // "Professional", "Standard" or "Runtime"
};

// The signature file of `file` as that release: its statement and the
// signature over the statement and the file's bytes.
std::string signatureFile(const Bytes& privateKey, const Bytes& file, const Release& release);

}  // namespace releasesigning
