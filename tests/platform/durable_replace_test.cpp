// A finished file put in place of another, alike on every build.
#include "platform/durable_replace.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_support/temp_folder.h"

namespace platform {
namespace {

namespace stdfs = std::filesystem;

// Both cases share one folder. omega is removed first so each case starts from the state it names,
// and the non-ASCII name checks that such a name reaches the file system intact.
TEST(ReplaceDurably, TheNewFileTakesTheNameAndNothingElseChanges) {
    const testsupport::TempFolder folder;
    const stdfs::path omega = folder.path() / stdfs::path(u8"\u03A9rders.mdb");
    const struct {
        const char* what;
        bool targetExists;
    } cases[] = {
        {"in place of an existing file", true},
        {"under a name not yet taken", false},
    };
    for (const auto& c : cases) {
        stdfs::remove(omega);
        if (c.targetExists) std::ofstream(omega, std::ios::binary) << "old";
        const stdfs::path work = folder.write("work.transfer", "new work");
        std::string cause;
        EXPECT_TRUE(replaceDurably(work, omega, cause)) << c.what << ": " << cause;
        EXPECT_EQ(testsupport::readWhole(omega), "new work") << c.what;
        // The work file must not remain beside the replaced one.
        EXPECT_FALSE(stdfs::exists(work)) << c.what;
    }
}

TEST(ReplaceDurably, AMissingFileChangesNothingAndSaysWhy) {
    const testsupport::TempFolder folder;
    const stdfs::path target = folder.write("Orders.mdb", "old");
    std::string cause;
    // A failing replace returns false with a non-empty cause and leaves the old content of the
    // target.
    EXPECT_FALSE(replaceDurably(folder.path() / "none.transfer", target, cause));
    EXPECT_FALSE(cause.empty());
    EXPECT_EQ(testsupport::readWhole(target), "old");
}

}  // namespace
}  // namespace platform
