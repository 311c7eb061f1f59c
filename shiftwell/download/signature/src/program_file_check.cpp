/*
 * Reads a program file together with its detached signature file, which is the same path plus
 * ".sig", and says why the file cannot be accepted as signed, or nothing. readCheckedProgramFile
 * reads the bytes and enforces the signature size limit before reading the signature. It then
 * hands both to programFileProblem, which deals with a missing or oversized signature itself and
 * leaves the key, statement and signature checks to signatureProblem.
 */
#include "shiftwell/download/program_file_check.h"

#include "platform/files.h"
#include "shiftwell/download/signature_check.h"

namespace shiftwell::download {

// For example, "prog.exe" gives "prog.exe.sig".
std::string signaturePathOf(const std::string& file) { return file + ".sig"; }

std::optional<std::string> programFileProblem(const std::vector<std::uint8_t>& file,
                                              const std::optional<std::vector<std::uint8_t>>& signature,
                                              const std::string& signatureName,
                                              const std::string& signingKeys) {
    if (!signature) {
        return "it has no signature (" + signatureName + " is missing)";
    }
    // Oversized signature text is refused before any parsing or key work.
    if (signature->size() > kSignatureFileLimit) {
        return "its signature file " + signatureName + " is larger than " +
               std::to_string(kSignatureFileLimit) + " bytes";
    }
    return signatureProblem(file, *signature, signingKeys);
}

CheckedProgramFile readCheckedProgramFile(const platform::FileSystem& fs, const std::string& path,
                                          const std::string& signingKeys) {
    CheckedProgramFile checked;
    checked.bytes = platform::readBinaryFile(fs, path);
    const std::string signaturePath = signaturePathOf(path);
    std::optional<std::vector<std::uint8_t>> signature;
    if (fs.isFile(signaturePath)) {
        // The length is checked before reading, so an oversized signature file is never loaded
        // into memory; checked.signature then stays empty.
        if (fs.fileLen(signaturePath) > static_cast<std::int64_t>(kSignatureFileLimit)) {
            checked.problem = "its signature file " + signaturePath + " is larger than " +
                              std::to_string(kSignatureFileLimit) + " bytes";
            return checked;
        }
        signature = platform::readBinaryFile(fs, signaturePath);
        checked.signature = *signature;
    }
    // Without a signature file, signature stays nullopt and programFileProblem reports it as
    // missing.
    checked.problem = programFileProblem(checked.bytes, signature, signaturePath, signingKeys);
    return checked;
}

}  // namespace shiftwell::download
