/*
 * Reads the program file through the download module's signature check, then carries either the
 * check's problem or the verified file (its source path and bytes) in one ProgramFileVerification.
 */
#include "shiftwell/deploy/verified_program_file.h"

#include <utility>

#include "shiftwell/download/program_file_check.h"

namespace shiftwell {

ProgramFileVerification VerifyProgramFileAt(const platform::FileSystem& fs, const std::string& source,
                                            const std::string& signingKeys) {
    download::CheckedProgramFile checked = download::readCheckedProgramFile(fs, source, signingKeys);
    ProgramFileVerification verification;
    if (checked.problem) {
        verification.problem = std::move(*checked.problem);
    } else {
        verification.file = VerifiedProgramFile{source, std::move(checked.bytes)};
    }
    return verification;
}

}  // namespace shiftwell
