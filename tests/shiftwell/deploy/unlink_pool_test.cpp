// The removal's unlink pool: several unlinks in flight at once (what it is
// for), drain() returning only when every queued file is gone, and every
// unlink that failed handed back, once, under the name it was queued with.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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

TEST(UnlinkPool, DrainReturnsWhenEveryQueuedFileIsGoneAndHandsBackTheFailures) {
    const world::Sandbox box = world::Sandbox::create("unlink-pool");
    const stdfs::path folder = box.root() / "files";
    makeFiles(folder, "f", 300);
    shiftwell::UnlinkPool pool(4);
    pool.unlink((box.root() / "missing").string(), "C:\\missing");
    for (int i = 0; i < 300; ++i) pool.unlink((folder / ("f" + std::to_string(i))).string());
    const auto failures = pool.drain();
    EXPECT_EQ(filesIn(folder), 0u);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].name, "C:\\missing");
    EXPECT_EQ(failures[0].error, ENOENT);

    // Used again after a drain; earlier failures are not handed back twice.
    makeFiles(folder, "g", 20);
    for (int i = 0; i < 10; ++i) pool.unlink((folder / ("g" + std::to_string(i))).string());
    EXPECT_TRUE(pool.drain().empty());
    EXPECT_EQ(filesIn(folder), 10u);
}

// Each unlink waits (as on a device that discards freed blocks) until a
// second one is in flight beside it, or a second has passed.
TEST(UnlinkPool, KeepsSeveralUnlinksInFlight) {
    std::atomic<int> inFlight{0}, most{0};
    shiftwell::UnlinkPool pool(4, [&](const std::string&) {
        const int now = ++inFlight;
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (most.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        --inFlight;
        return 0;
    });
    for (int i = 0; i < 8; ++i) pool.unlink("file" + std::to_string(i));
    EXPECT_TRUE(pool.drain().empty());
    EXPECT_GE(most.load(), 2);
}

TEST(UnlinkPool, ADrainWithNothingQueuedHandsBackNothing) {
    shiftwell::UnlinkPool pool;
    EXPECT_TRUE(pool.drain().empty());
}

}  // namespace
