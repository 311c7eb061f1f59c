// Paths, file and process helpers shared by the Jet tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// A shell word in single quotes.
inline std::string shellQuoted(const std::string& text) { return "'" + text + "'"; }

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs jettool with the arguments (already quoted), capturing both streams.
inline RunResult runJettool(const std::string& arguments) {
    auto errPath = std::filesystem::temp_directory_path() /
                   ("jettool-stderr-" + std::to_string(getpid()) + ".txt");
    std::string command =
        shellQuoted(JETTOOL_PATH) + " " + arguments + " 2>" + shellQuoted(errPath.string());
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 65536> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.out.append(buffer.data(), n);
    }
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = readText(errPath);
    std::filesystem::remove(errPath);
    return result;
}

}  // namespace jet_test
