// The check every road of the new program file ends in: the file and its
// signature beside it (FILE.sig) are read once, and only the bytes that were
// checked are handed on, so that a file swapped after the check is never
// the one that gets written anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace shiftwell::download {

// Where a program file's signature lies: the file's path followed by ".sig".
std::string signaturePathOf(const std::string& file);

// Why `file` is not accepted, or nothing when it is. `signature` holds the
// bytes of the signature file, or nothing when there is none; `signatureName`
// names that file in the reason ("it has no signature (NAME is missing)").
std::optional<std::string> programFileProblem(const std::vector<std::uint8_t>& file,
                                              const std::optional<std::vector<std::uint8_t>>& signature,
                                              const std::string& signatureName,
                                              const std::string& signingKeys);

struct CheckedProgramFile {
    std::vector<std::uint8_t> bytes;      // as read, once
    std::vector<std::uint8_t> signature;  // the signature file's bytes (empty when missing)
    std::optional<std::string> problem;   // set when the bytes are not to be used
};

// Reads the program file at `path` (a Windows path) and its signature
// beside it, and checks them. Throws platform::VbError when the program file
// cannot be read.
CheckedProgramFile readCheckedProgramFile(const platform::FileSystem& fs, const std::string& path,
                                          const std::string& signingKeys);

}  // namespace shiftwell::download
