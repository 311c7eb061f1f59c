// Unlinks host files on a few threads of its own. On a file system that
// discards freed blocks while a file is unlinked (ext4 mounted with
// "discard", without a journal), each unlink waits for the device; several
// unlinks in flight let the device work on them together, so a tree of
// many small files goes several times faster than one unlink after another.
//
// Only the caller decides what is unlinked: the pool never looks at a file,
// and a failed unlink leaves the file where it is, as one on the caller's
// thread would.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace shiftwell {

class UnlinkPool {
public:
    explicit UnlinkPool(std::size_t threads = 8);
    ~UnlinkPool();  // finishes what is queued
    UnlinkPool(const UnlinkPool&) = delete;
    UnlinkPool& operator=(const UnlinkPool&) = delete;

    // Queues the host file for unlinking; the threads start at the first one.
    void unlink(std::string hostPath);
    // Returns when every queued file has been unlinked (or failed to be).
    void drain();

private:
    void work();

    std::size_t threadCount_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable idle_;
    std::deque<std::string> queue_;
    std::size_t busy_ = 0;
    bool stopping_ = false;
};

}  // namespace shiftwell
