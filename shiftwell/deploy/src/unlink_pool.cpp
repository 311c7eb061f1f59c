#include "shiftwell/deploy/unlink_pool.h"

#include <unistd.h>

namespace shiftwell {

UnlinkPool::UnlinkPool(std::size_t threads) : threadCount_(threads == 0 ? 1 : threads) {}

UnlinkPool::~UnlinkPool() {
    drain();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void UnlinkPool::unlink(std::string hostPath) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(hostPath));
        if (threads_.empty()) {
            for (std::size_t i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { work(); });
        }
    }
    queued_.notify_one();
}

void UnlinkPool::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
}

void UnlinkPool::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, nothing left
        const std::string path = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
        lock.unlock();
        ::unlink(path.c_str());
        lock.lock();
        --busy_;
        if (queue_.empty() && busy_ == 0) idle_.notify_all();
    }
}

}  // namespace shiftwell
