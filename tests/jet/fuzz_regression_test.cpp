// Inputs that once broke the reader (tests/jet/fuzz-regressions), and every
// sample database cut short at many points: all must read without a crash,
// hang or runaway memory (the sanitizer build checks the memory side).
#include <gtest/gtest.h>

#include "read_everything.h"
#include "test_files.h"

namespace {

TEST(FuzzRegressions, ReadWithoutCrashing) {
    std::filesystem::path dir = JET_FUZZ_REGRESSIONS_DIR;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".md") {
            continue;
        }
        auto bytes = jet_test::readBytes(entry.path());
        jet::readEverything(bytes, entry.path().filename().string());
    }
}

TEST(TruncatedSamples, FailCleanly) {
    for (const char* file : {"testV1997.mdb", "test2V2003.mdb", "overflowTestV2000.mdb"}) {
        auto bytes = jet_test::readBytes(jet_test::samplePath(file));
        for (size_t cut = 0; cut < bytes.size(); cut += 2048 * 3 + 517) {
            std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
            jet::readEverything(part, file);
        }
        EXPECT_GT(jet::readEverything(bytes, file), 0) << file;
    }
}

}  // namespace
