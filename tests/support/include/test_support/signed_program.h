// A new program file as the tests' releases bring it, written with its
// signature file beside it (FILE.sig) under a key made for the purpose.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// The new program file: "MZ", a line of text and the Professional
// edition's marker (UTF-16LE) that picks the help file.
std::string newProgramContent();

// Writes `content` to `file` and its signature file beside it, signed as
// release Quorvanta.Exe, version 3, Professional edition, with a fresh key.
// Returns the public key as [download] signing_key holds it.
std::string writeSignedProgram(const std::filesystem::path& file, const std::string& content);

}  // namespace testsupport
