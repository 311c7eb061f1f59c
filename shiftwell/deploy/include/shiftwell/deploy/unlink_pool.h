// Unlinks host files on a few threads of its own. On a file system that
// discards freed blocks while a file is unlinked (ext4 mounted with
// "discard", without a journal), each unlink waits for the device; several
// unlinks in flight let the device work on them together, so a tree of
// many small files goes several times faster than one unlink after another.
//
// Only the caller decides what is unlinked: the pool never looks at a file.
// A failed unlink leaves the file where it is, as one on the caller's thread
// would, and drain() hands every failure back for the caller to report.
//
// A file is queued only once a thread is there to take it. When not one
// thread can be made (the system's limit of processes reached), the unlink
// is done at once on the caller's thread, so that drain() and the pool's
// end never wait for a thread that does not exist.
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

    // Starts one thread running `body`; throws std::system_error when the
    // system cannot make one, as std::thread's constructor does.
    using ThreadStart = std::function<std::thread(std::function<void()> body)>;

    // `call` replaces the system's unlink (platform::removeHostName), for tests
    // that watch the unlinks in flight; `start` replaces std::thread, for
    // tests of a system that makes fewer threads, or none.
    explicit UnlinkPool(std::size_t threads = 8, UnlinkCall call = {}, ThreadStart start = {});
    ~UnlinkPool();  // finishes what is queued
    UnlinkPool(const UnlinkPool&) = delete;
    UnlinkPool& operator=(const UnlinkPool&) = delete;

    // Queues the host file for unlinking; the threads start at the first one.
    // Without any thread it is unlinked before this returns. `name` is what
    // a failure is reported under (the host path when empty).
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
    // Makes the threads, as many as the system gives up to threadCount_;
    // false when it gives none. Called with mutex_ held.
    bool haveThreads();

    std::size_t threadCount_;
    UnlinkCall call_;
    ThreadStart start_;
    std::vector<std::thread> threads_;
    // No thread could be made since the last drain: the next files are
    // unlinked on the caller's thread without asking the system again.
    bool noThreads_ = false;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::vector<Failure> failures_;
    std::size_t busy_ = 0;
    bool stopping_ = false;
};

}  // namespace shiftwell
