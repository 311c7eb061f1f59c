#include "test_support/signed_program.h"

#include <fstream>
#include <stdexcept>

#include "release_signing/release_signing.h"
#include "shiftwell/download/base64.h"

namespace testsupport {

std::string newProgramContent() {
    std::string content = "MZ new Quorvanta program ";
    for (const char c : std::string("Professional_Edition")) {
        content += c;
        content += '\0';
    }
    return content;
}

std::string writeSignedProgram(const std::filesystem::path& file, const std::string& content) {
    const releasesigning::KeyPair key = releasesigning::generateKeyPair();
    const std::string signature = releasesigning::signatureFile(
        key.privateKey, releasesigning::Bytes(content.begin(), content.end()), {"Quorvanta.Exe", "3", "Professional"});
    std::ofstream(file, std::ios::binary) << content;
    std::ofstream(file.string() + ".sig", std::ios::binary) << signature;
    if (!std::filesystem::exists(file) || !std::filesystem::exists(file.string() + ".sig")) {
        throw std::runtime_error("writeSignedProgram: cannot write " + file.string());
    }
    return shiftwell::download::base64Encode(key.publicKey);
}

}  // namespace testsupport
