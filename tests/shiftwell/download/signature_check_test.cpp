/*
 * Tests the check that decides whether a program file may be placed: signatureProblem takes the
 * file's bytes, the signature file's bytes and the key setting, and returns nothing when they
 * agree or else the exact sentence the operator is shown. The signature file is the six-line text
 * that signatureFileText writes and readReleaseSignature reads back: a header line, then file,
 * version, edition, byte count and a base64 Ed25519 signature. The downloadtest helpers build
 * program bytes carrying a Professional edition marker and sign them with a test key. The base64
 * helpers that read keys and signatures are tested last.
 */
#include "shiftwell/download/signature_check.h"

#include <gtest/gtest.h>

#include "download_test_support.h"
#include "shiftwell/download/base64.h"
#include "shiftwell/download/release_statement.h"

namespace shiftwell::download {
namespace {

using downloadtest::Bytes;
using downloadtest::toBytes;

// Each case states the exact problem text expected; an empty optional means the file is accepted.
TEST(SignatureCheck, EachProblemIsNamed) {
    // This file carries the Professional edition marker, as the edition cases of the next test
    // show.
    const std::string file = downloadtest::programBytes(400);
    const std::string good = downloadtest::signatureOf(file);
    const std::string key = downloadtest::testKeyText();
    // One character of the signature's base64 changed.
    std::string flipped = good;
    // The text ends with "==\n" after 86 data characters, so the sixth character from the end is
    // inside the data and clear of the padding bits. The text stays valid base64 of the same
    // length, and the failure is a mismatch rather than a read error.
    flipped[flipped.size() - 6] = flipped[flipped.size() - 6] == 'A' ? 'B' : 'A';
    // A freshly generated key pair: a well-formed public key that did not sign the file.
    const std::string otherKey = base64Encode(releasesigning::generateKeyPair().publicKey);
    // The bare 64 signature bytes without any statement text, which the reader must refuse for its
    // missing header line.
    const std::string raw = std::string(
        reinterpret_cast<const char*>(releasesigning::sign(downloadtest::testKey().privateKey, toBytes(file)).data()),
        64);
    // The message quotes the bad entry, and the case that uses it shows that one malformed key
    // refuses the whole list even when the other key would verify.
    const std::string badKey =
        "the signing key ([download] signing_key) 'not-a-key!' is not the base64 text of a 32-byte "
        "Ed25519 public key";
    struct Case {
        const char* what;
        std::string file;
        std::string signature;
        std::string key;
        std::optional<std::string> problem;
    };
    const Case cases[] = {
        {"good", file, good, key, std::nullopt},
        {"lines ended by CR LF", file, [&] {
             std::string text;
             for (const char c : good) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return text;
         }(), key, std::nullopt},
        {"one of two keys, the second", file, good, otherKey + ", " + key, std::nullopt},
        {"one of two keys, the first", file, good, key + " " + otherKey, std::nullopt},
        {"signature changed", file, flipped, key, "the signature does not match the file"},
        {"signature of another file", file, downloadtest::signatureOf(downloadtest::programBytes(400, 'x')), key,
         "the signature does not match the file"},
        {"file one byte longer", file + "x", good, key, "the signature does not match the file"},
        {"another key", file, good, otherKey, "the signature does not match the file"},
        {"a bare signature of the bytes", file, raw, key,
         "the signature file does not begin with \"Quorvanta release signature\" (it carries no release "
         "statement)"},
        {"a line left out", file, [&] {
             std::string text = good;
             const auto at = text.find("edition: ");
             return text.erase(at, text.find('\n', at) + 1 - at);
         }(), key, "the signature file's line 4 is not \"edition: ...\""},
        {"a line too many", file, good + "comment: x\n", key, "the signature file has more than 6 lines"},
        {"no key", file, good, "", "the signing key is missing ([download] signing_key is not set)"},
        {"one key of two not base64", file, good, key + ",not-a-key!", badKey},
        {"key of 16 bytes", file, good, base64Encode(Bytes(16, 7)),
         "the signing key ([download] signing_key) '" + base64Encode(Bytes(16, 7)) +
             "' is not the base64 text of a 32-byte Ed25519 public key"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(signatureProblem(toBytes(c.file), toBytes(c.signature), c.key), c.problem) << c.what;
    }
}

// A signature made by the release key for another release is refused: its
// statement names the file, the version and the edition it was made for.
TEST(SignatureCheck, AStatementForAnotherReleaseIsRefused) {
    // "MZ" followed by the marker in UTF-16LE, each character followed by a zero byte, then padded
    // with 's' to 400 bytes; the edition is read from the file's own content.
    const std::string file = downloadtest::programBytes(400);
    std::string standard = "MZ";
    for (const char c : std::string("Standard_Edition")) {
        standard += c;
        standard += '\0';
    }
    standard.resize(400, 's');
    // "MZ" and 398 'b' bytes: 400 bytes with no edition marker at all.
    const std::string bare = std::string("MZ") + std::string(398, 'b');
    struct Case {
        const char* what;
        std::string file;
        releasesigning::Release release;
        std::string problem;
    };
    const Case cases[] = {
        {"an older version", file, {"Quorvanta.Exe", "2", "Professional"},
         "the signature is for version 2, not for version 3"},
        {"another file", file, {"Setup.Exe", "3", "Professional"},
         "the signature is for the file Setup.Exe, not for Quorvanta.Exe"},
        {"another edition", file, {"Quorvanta.Exe", "3", "Runtime"},
         "the signature is for the Runtime edition, but the file is of the Professional edition"},
        {"a file of another edition", standard, {"Quorvanta.Exe", "3", "Professional"},
         "the signature is for the Professional edition, but the file is of the Standard edition"},
        {"a file without an edition marker", bare, {"Quorvanta.Exe", "3", "Professional"},
         "the signature is for the Professional edition, but the file carries no edition marker"},
    };
    // Each signature is made by the test key, so the signature itself verifies; only the
    // statement's file, version or edition disagrees.
    for (const Case& c : cases) {
        EXPECT_EQ(signatureProblem(toBytes(c.file), toBytes(downloadtest::signatureOf(c.file, c.release)),
                                   downloadtest::testKeyText()),
                  c.problem)
            << c.what;
    }
    // The name is compared as Windows compares names.
    EXPECT_EQ(signatureProblem(toBytes(file),
                               toBytes(downloadtest::signatureOf(file, {"QUORVANTA.EXE", "3", "Professional"})),
                               downloadtest::testKeyText()),
              std::nullopt);
}

// The signature file as sign-release writes it and Shiftwell reads it.
TEST(ReleaseStatement, SignatureFileText) {
    // Version 3 of Quorvanta.Exe, Professional, announcing 1234 bytes, with a 64-byte signature.
    const ReleaseSignature release{{"Quorvanta.Exe", "3", "Professional", 1234}, Bytes(64, 0)};
    const std::string text = signatureFileText(release);
    // 64 bytes make 21 full groups of three and one byte left over, so base64 gives 86 data
    // characters and two '=' signs.
    EXPECT_EQ(text, "Quorvanta release signature\nfile: Quorvanta.Exe\nversion: 3\nedition: Professional\n"
                    "bytes: 1234\nsignature: " + std::string(86, 'A') + "==\n");
    const auto read = readReleaseSignature(toBytes(text));
    ASSERT_TRUE(std::holds_alternative<ReleaseSignature>(read));
    EXPECT_EQ(std::get<ReleaseSignature>(read).statement.bytes, 1234u);
    EXPECT_EQ(std::get<ReleaseSignature>(read).signature, Bytes(64, 0));
    // A byte count that is not a number makes the reader return a problem string instead of a
    // signature.
    EXPECT_EQ(std::get<std::string>(readReleaseSignature(toBytes(
                  "Quorvanta release signature\nfile: Quorvanta.Exe\nversion: 3\nedition: Professional\n"
                  "bytes: many\nsignature: x\n"))),
              "the signature file's byte count is not a whole number");
}

TEST(Base64, RoundTripAndMalformedTexts) {
    // Size 0 is skipped because base64Decode of an empty text gives no value, as the loop below
    // expects.
    for (std::size_t size : {0u, 1u, 2u, 3u, 32u, 64u}) {
        const Bytes bytes(size, 0xA5);
        if (size > 0) {
            EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes) << size;
        }
    }
    // Spaces and CR LF around the text are ignored when decoding.
    EXPECT_EQ(base64Decode("  TWFu\r\n"), toBytes("Man"));
    EXPECT_EQ(base64Decode("TWE="), toBytes("Ma"));
    // An empty text, a length that is not a multiple of four, a character outside the alphabet and
    // too much padding are all refused.
    for (const char* bad : {"", "TWF", "TW!u", "T==="}) {
        EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace shiftwell::download
