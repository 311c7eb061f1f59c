// Inputs that once broke the reader or the writer (tests/jet/fuzz-regressions),
// and every sample database cut short at many points: all must be read and
// written without a crash, hang or runaway memory (the sanitizer build
// checks the memory side).
#include <gtest/gtest.h>

#include "read_everything.h"
#include "test_files.h"
#include "write_everything.h"

namespace {

TEST(FuzzRegressions, ReadAndWriteWithoutCrashing) {
    std::filesystem::path dir = JET_FUZZ_REGRESSIONS_DIR;
    size_t replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".md") {
            continue;
        }
        auto bytes = jet_test::readBytes(entry.path());
        jet::readEverything(bytes, entry.path().filename().string());
        jet::writeEverything(bytes, entry.path().filename().string());
        ++replayed;
    }
    EXPECT_GT(replayed, 0u) << dir << " holds no inputs";
}

TEST(TruncatedSamples, FailCleanly) {
    for (const char* file : {"testV1997.mdb", "test2V2003.mdb", "overflowTestV2000.mdb"}) {
        auto bytes = jet_test::readBytes(jet_test::samplePath(file));
        for (size_t cut = 0; cut < bytes.size(); cut += 2048 * 3 + 517) {
            std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
            jet::readEverything(part, file);
            jet::writeEverything(part, file);
        }
        EXPECT_GT(jet::readEverything(bytes, file), 0) << file;
    }
}

}  // namespace
