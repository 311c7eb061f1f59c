// The release statement that a program file's signature covers together with
// the file's bytes, and the signature file that carries both:
//
//     Quorvanta release signature
//     file: Quorvanta.Exe
//     version: 3
//     edition: Professional
//     bytes: 1048576
//     signature: <base64 of the 64-byte Ed25519 signature>
//
// Lines end with LF (CR LF is read too), in this order, each once. The
// signature is over the statement's text as written here (the first five
// lines, each ended by LF) followed by the file's bytes, so a signature made
// for one release, one version or one edition cannot pass for another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shiftwell::download {

// The program file a release statement is for, and the name it is fetched as.
inline constexpr char kProgramFile[] = "Quorvanta.Exe";
inline constexpr char kSignatureHeading[] = "Quorvanta release signature";
// The version of the program file this upgrade asks for (the v of the request).
inline constexpr char kRequestedVersion[] = "3";

struct ReleaseStatement {
    std::string fileName;  // the program file's name, "Quorvanta.Exe"
    std::string version;   // "3"
    std::string edition;   // "Professional", "Standard" or "Runtime"
    std::uint64_t bytes = 0;
};

struct ReleaseSignature {
    ReleaseStatement statement;
    std::vector<std::uint8_t> signature;  // 64 bytes
};

// The statement's lines, each ended by LF, heading first.
std::string statementText(const ReleaseStatement& statement);
// What the signature is made over: the statement's text, then the file.
std::vector<std::uint8_t> signedMessage(const ReleaseStatement& statement,
                                        const std::vector<std::uint8_t>& file);
// The whole signature file.
std::string signatureFileText(const ReleaseSignature& release);

// Reads a signature file: the signature with its statement, or why it is not
// one (the end of a sentence: "the signature file ...").
std::variant<ReleaseSignature, std::string> readReleaseSignature(const std::vector<std::uint8_t>& bytes);

// The edition named by the marker in a program file ("Professional", ...),
// found by the rule GetEdition follows; empty when the file has none.
std::string editionOf(const std::vector<std::uint8_t>& file);

// Why a statement that was signed is not one for this upgrade's `file`, or
// nothing when it is: the name Quorvanta.Exe, the version asked for, the
// file's length and the edition of the file's marker.
std::optional<std::string> statementProblem(const ReleaseStatement& statement,
                                            const std::vector<std::uint8_t>& file);

}  // namespace shiftwell::download
