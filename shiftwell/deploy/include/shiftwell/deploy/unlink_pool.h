// Unlinks host files on a few threads of its own. On a file system that
// discards freed blocks while a file is unlinked (ext4 mounted with
// "discard", without a journal), each unlink waits for the device; several
// unlinks in flight let the device work on them together, so a tree of
// many small files goes several times faster than one unlink after another.
//
// Only the caller decides what is unlinked: the pool never looks at a file.
// A failed unlink leaves the file where it is, as one on the caller's thread
// would, and drain() hands every failure back for the caller to report.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace shiftwell {

class UnlinkPool {
public:
    // The call that unlinks one host file: 0, or an errno value.
    using UnlinkCall = std::function<int(const std::string& hostPath)>;

    struct Failure {
        std::string name;  // as the caller named the file when queuing it
        int error = 0;     // errno
    };

    // `call` replaces the system's unlink (src/host_unlink.h), for tests
    // that watch the unlinks in flight.
    explicit UnlinkPool(std::size_t threads = 8, UnlinkCall call = {});
    ~UnlinkPool();  // finishes what is queued
    UnlinkPool(const UnlinkPool&) = delete;
    UnlinkPool& operator=(const UnlinkPool&) = delete;

    // Queues the host file for unlinking; the threads start at the first one.
    // `name` is what a failure is reported under (the host path when empty).
    void unlink(std::string hostPath, std::string name = {});
    // Returns when every queued file has been unlinked or has failed to be,
    // with the failures since the last drain, in no particular order.
    std::vector<Failure> drain();

private:
    struct Job {
        std::string hostPath;
        std::string name;
    };
    void work();

    std::size_t threadCount_;
    UnlinkCall call_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::vector<Failure> failures_;
    std::size_t busy_ = 0;
    bool stopping_ = false;
};

}  // namespace shiftwell
