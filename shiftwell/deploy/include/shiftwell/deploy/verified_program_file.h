// The new Quorvanta.Exe as the run verified it: the bytes that passed the
// check against the signature beside the file, and the file they were read
// from. Read once, before the run changes anything, and held: every
// installation gets exactly these bytes (and the help file of their
// edition), whatever becomes of the file on disk meanwhile, so that one run
// never deploys two builds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace shiftwell {

struct VerifiedProgramFile {
    std::string source;               // the Windows path the bytes were read from
    std::vector<std::uint8_t> bytes;  // as they were checked
};

// A verified program file, or why the file is not taken.
struct ProgramFileVerification {
    std::optional<VerifiedProgramFile> file;
    std::string problem;  // when there is no file: why, as "it has no signature (...)"
};

// Reads `source` and its signature (`source` + ".sig") once and checks them
// with the keys of [download] signing_key. Throws platform::VbError when the
// program file cannot be read.
ProgramFileVerification VerifyProgramFileAt(const platform::FileSystem& fs, const std::string& source,
                                            const std::string& signingKeys);

}  // namespace shiftwell
