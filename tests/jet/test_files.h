// Paths, file and process helpers shared by the Jet tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_support/program_run.h"

namespace jet_test {

inline std::filesystem::path samplesDir() { return JET_SAMPLES_DIR; }
inline std::filesystem::path samplePath(const std::string& file) { return samplesDir() / file; }

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

using testsupport::shellQuoted;
using RunResult = testsupport::ProgramResult;

// Runs jettool with the arguments (already quoted), capturing both streams.
inline RunResult runJettool(const std::string& arguments) {
    return testsupport::runShell(shellQuoted(JETTOOL_PATH) + " " + arguments);
}

}  // namespace jet_test
