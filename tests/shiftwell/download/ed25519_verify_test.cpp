// The Ed25519 check against the test vectors of RFC 8032 (section 7.1), on
// every build: OpenSSL's on Linux, libgcrypt's on Windows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shiftwell/download/ed25519_verify.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using shiftwell::download::ed25519Verifies;

Bytes hex(const std::string& text) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

struct Vector {
    const char* name;
    const char* publicKey;
    const char* message;
    const char* signature;
};

const Vector kRfc8032[] = {
    {"TEST 1 (empty message)", "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
    {"TEST 2 (one byte)", "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
    {"TEST 3 (two bytes)", "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
};

TEST(Ed25519, Rfc8032VectorsVerify) {
    for (const Vector& v : kRfc8032) {
        EXPECT_TRUE(ed25519Verifies(hex(v.message), hex(v.signature), hex(v.publicKey))) << v.name;
    }
}

// A program file is far longer than 64 KiB, where a length of 16 bits would
// cut the message short: 70000 bytes signed with the key of TEST 1, and the
// same with its last byte changed.
TEST(Ed25519, AMessageLongerThan64KiB) {
    Bytes message(70000);
    for (std::size_t i = 0; i < message.size(); ++i) {
        message[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    const Bytes signature = hex(
        "7f5d5292b98173ff7b10fed6978f9276c9d92c06bea2193859c3b1fe36c416db"
        "63c6748096d28111be6d66bd91be1810ab8b3a25c0a318ed63446944a058f00b");
    const Bytes key = hex(kRfc8032[0].publicKey);
    EXPECT_TRUE(ed25519Verifies(message, signature, key));
    message.back() ^= 0x01;
    EXPECT_FALSE(ed25519Verifies(message, signature, key));
    message.back() ^= 0x01;
    message.push_back(0);
    EXPECT_FALSE(ed25519Verifies(message, signature, key));
}

// Any change to the message, the signature or the key fails the check, and
// so do a signature or a key of the wrong length.
TEST(Ed25519, AnyChangeFails) {
    for (const Vector& v : kRfc8032) {
        const Bytes message = hex(v.message);
        const Bytes signature = hex(v.signature);
        const Bytes key = hex(v.publicKey);

        Bytes longer = message;
        longer.push_back(0);
        EXPECT_FALSE(ed25519Verifies(longer, signature, key)) << v.name;
        for (const std::size_t at : {std::size_t{0}, std::size_t{31}, std::size_t{32}, std::size_t{63}}) {
            Bytes flipped = signature;
            flipped[at] ^= 0x01;
            EXPECT_FALSE(ed25519Verifies(message, flipped, key)) << v.name << ", signature byte " << at;
        }
        Bytes otherKey = key;
        otherKey[0] ^= 0x01;
        EXPECT_FALSE(ed25519Verifies(message, signature, otherKey)) << v.name;

        EXPECT_FALSE(ed25519Verifies(message, Bytes(signature.begin(), signature.end() - 1), key)) << v.name;
        EXPECT_FALSE(ed25519Verifies(message, signature, Bytes(key.begin(), key.end() - 1))) << v.name;
    }
    // The vectors' keys do not verify one another's signatures.
    EXPECT_FALSE(ed25519Verifies(hex(kRfc8032[1].message), hex(kRfc8032[1].signature), hex(kRfc8032[2].publicKey)));
}

}  // namespace
