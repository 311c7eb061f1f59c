// The removal's unlink pool: drain() returns only when every queued file is
// gone, a file that cannot be unlinked does not hold it up, and the pool is
// used again after a drain.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shiftwell/deploy/unlink_pool.h"
#include "world/sandbox.h"

namespace {

namespace stdfs = std::filesystem;

std::size_t filesIn(const stdfs::path& folder) {
    return static_cast<std::size_t>(std::distance(stdfs::directory_iterator(folder), stdfs::directory_iterator()));
}

void makeFiles(const stdfs::path& folder, const std::string& stem, int count) {
    stdfs::create_directories(folder);
    for (int i = 0; i < count; ++i) std::ofstream(folder / (stem + std::to_string(i))) << i;
}

TEST(UnlinkPool, DrainReturnsWhenEveryQueuedFileIsGone) {
    const world::Sandbox box = world::Sandbox::create("unlink-pool");
    const stdfs::path folder = box.root() / "files";
    makeFiles(folder, "f", 300);
    shiftwell::UnlinkPool pool(4);
    pool.unlink((box.root() / "missing").string());  // fails, and is passed over
    for (int i = 0; i < 300; ++i) pool.unlink((folder / ("f" + std::to_string(i))).string());
    pool.drain();
    EXPECT_EQ(filesIn(folder), 0u);

    makeFiles(folder, "g", 20);
    for (int i = 0; i < 10; ++i) pool.unlink((folder / ("g" + std::to_string(i))).string());
    pool.drain();
    EXPECT_EQ(filesIn(folder), 10u);
}

TEST(UnlinkPool, ADrainWithNothingQueuedReturnsAtOnce) {
    shiftwell::UnlinkPool pool;
    pool.drain();
}

}  // namespace
