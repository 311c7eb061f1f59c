// The removal's unlink pool: several unlinks in flight at once (what it is
// for), drain() returning only when every queued file is gone, and every
// unlink that failed handed back, once, under the name it was queued with;
// also on a system that makes fewer threads than asked, or none at all.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <mutex>
#include <set>
#include <system_error>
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

// Runs `body` on a thread of its own. A pool that waits for a thread that
// was never made cannot be unwound; the test program then ends here, named.
void endsWithin(std::chrono::seconds limit, const std::function<void()>& body) {
    std::packaged_task<void()> task(body);
    std::future<void> ended = task.get_future();
    std::thread running(std::move(task));
    if (ended.wait_for(limit) == std::future_status::timeout) {
        std::cerr << "the unlink pool hung: " << ::testing::UnitTest::GetInstance()->current_test_info()->name()
                  << std::endl;
        std::_Exit(1);
    }
    running.join();
    ended.get();
}

// The unlinks a pool made, and on which threads.
struct UnlinkWatch {
    shiftwell::UnlinkPool::UnlinkCall call() {
        return [this](const std::string& path) {
            std::lock_guard<std::mutex> lock(mutex);
            paths.insert(path);
            threads.insert(std::this_thread::get_id());
            return path.starts_with("busy") ? EBUSY : 0;
        };
    }
    std::mutex mutex;
    std::set<std::string> paths;
    std::set<std::thread::id> threads;
};

// The system gives `given` threads (then refuses), as it does once its
// limit of processes is reached.
struct ThreadsGiven {
    int given;
    const char* what;
};

void PrintTo(const ThreadsGiven& given, std::ostream* out) { *out << given.what; }

class UnlinkPoolThreads : public ::testing::TestWithParam<ThreadsGiven> {};

TEST_P(UnlinkPoolThreads, EveryFileIsUnlinkedAndThePoolEnds) {
    const int given = GetParam().given;
    std::atomic<int> asked{0}, made{0};
    const shiftwell::UnlinkPool::ThreadStart start = [&](std::function<void()> body) {
        ++asked;
        if (made.load() >= given) throw std::system_error(EAGAIN, std::generic_category(), "thread");
        ++made;
        return std::thread(std::move(body));
    };
    UnlinkWatch watch;
    std::thread::id caller;
    endsWithin(std::chrono::seconds(20), [&] {
        caller = std::this_thread::get_id();
        shiftwell::UnlinkPool pool(4, watch.call(), start);
        for (int round = 0; round < 2; ++round) {
            const std::string stem = "r" + std::to_string(round) + "-";
            pool.unlink("busy" + stem, "C:\\busy" + stem);
            for (int i = 0; i < 20; ++i) pool.unlink(stem + std::to_string(i));
            const auto failures = pool.drain();
            ASSERT_EQ(failures.size(), 1u) << GetParam().what;
            EXPECT_EQ(failures[0].name, "C:\\busy" + stem);
            EXPECT_EQ(failures[0].error, EBUSY);
        }
    });
    EXPECT_EQ(watch.paths.size(), 2u * 21u) << GetParam().what;
    if (given == 0) {
        EXPECT_EQ(watch.threads, std::set<std::thread::id>{caller})
            << "without threads each unlink is made on the caller's thread, before unlink() returns";
        EXPECT_EQ(asked.load(), 2) << "asked once per drain, not once per file";
    } else {
        EXPECT_FALSE(watch.threads.contains(caller));
        EXPECT_EQ(made.load(), given);
    }
}

INSTANTIATE_TEST_SUITE_P(System, UnlinkPoolThreads,
                         ::testing::Values(ThreadsGiven{0, "no thread at all"},
                                           ThreadsGiven{1, "one thread of the four asked"}),
                         [](const auto& param) { return "Gives" + std::to_string(param.param.given); });

#ifndef _WIN32
// (Over Linux only: Windows has no limit of processes a test can set for a
// child, nor fork.)
// The real limit: a child process whose user may run no further process
// (RLIMIT_NPROC 0; root first becomes nobody, as root is not held to it)
// unlinks through a pool and ends. Exit status 0: done; 2: the limit did not
// stop a thread here, so there is nothing to test; other: a failure.
int unlinkUnderProcessLimit() {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 2;
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) return 2;
    try {
        std::thread([] {}).join();
        return 2;
    } catch (const std::system_error&) {
    }
    UnlinkWatch watch;
    {
        shiftwell::UnlinkPool pool(4, watch.call());
        for (int i = 0; i < 10; ++i) pool.unlink("file" + std::to_string(i));
        if (!pool.drain().empty()) return 3;
        pool.unlink("busy");
        pool.unlink("last");
    }
    return watch.paths.size() == 12u ? 0 : 4;
}

TEST(UnlinkPool, EndsUnderARealLimitOfProcesses) {
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) ::_exit(unlinkUnderProcessLimit());
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the pool hung when no thread could be made";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "RLIMIT_NPROC does not stop a new thread here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
