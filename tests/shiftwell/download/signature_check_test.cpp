#include "shiftwell/download/signature_check.h"

#include <gtest/gtest.h>

#include "download_test_support.h"
#include "shiftwell/download/base64.h"

namespace shiftwell::download {
namespace {

using downloadtest::Bytes;
using downloadtest::toBytes;

TEST(SignatureCheck, EachProblemIsNamed) {
    const std::string file = downloadtest::programBytes(400);
    const std::string good = downloadtest::signatureOf(file);
    const std::string key = downloadtest::testKeyText();
    std::string flipped = good;
    flipped[10] = static_cast<char>(flipped[10] ^ 1);
    const std::string otherKey = base64Encode(releasesigning::generateKeyPair().publicKey);
    struct Case {
        const char* what;
        std::string file;
        std::string signature;
        std::string key;
        std::optional<std::string> problem;
    };
    const Case cases[] = {
        {"raw signature", file, good, key, std::nullopt},
        {"base64 signature with a line end", file, base64Encode(toBytes(good)) + "\n", key, std::nullopt},
        {"one bit of the signature changed", file, flipped, key, "the signature does not match the file"},
        {"signature of another file", file, downloadtest::signatureOf(file + "x"), key,
         "the signature does not match the file"},
        {"file one byte longer", file + "x", good, key, "the signature does not match the file"},
        {"another key", file, good, otherKey, "the signature does not match the file"},
        {"signature of 63 bytes", file, good.substr(0, 63), key,
         "the signature is neither 64 bytes nor their base64 text"},
        {"base64 of 63 bytes", file, base64Encode(toBytes(good.substr(0, 63))), key,
         "the signature is neither 64 bytes nor their base64 text"},
        {"no key", file, good, "", "the signing key is missing ([download] signing_key is not set)"},
        {"key not base64", file, good, "not a key!",
         "the signing key ([download] signing_key) is not the base64 text of a 32-byte Ed25519 "
         "public key"},
        {"key of 16 bytes", file, good, base64Encode(Bytes(16, 7)),
         "the signing key ([download] signing_key) is not the base64 text of a 32-byte Ed25519 "
         "public key"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(signatureProblem(toBytes(c.file), toBytes(c.signature), c.key), c.problem) << c.what;
    }
}

TEST(Base64, RoundTripAndMalformedTexts) {
    for (std::size_t size : {0u, 1u, 2u, 3u, 32u, 64u}) {
        const Bytes bytes(size, 0xA5);
        if (size > 0) {
            EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes) << size;
        }
    }
    EXPECT_EQ(base64Decode("  TWFu\r\n"), toBytes("Man"));
    EXPECT_EQ(base64Decode("TWE="), toBytes("Ma"));
    for (const char* bad : {"", "TWF", "TW!u", "T==="}) {
        EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace shiftwell::download
