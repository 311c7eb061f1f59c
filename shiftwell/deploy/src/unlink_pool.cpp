#include "shiftwell/deploy/unlink_pool.h"

#include "shiftwell/deploy/host_unlink.h"

namespace shiftwell {

UnlinkPool::UnlinkPool(std::size_t threads, UnlinkCall call)
    : threadCount_(threads == 0 ? 1 : threads), call_(std::move(call)) {
    if (!call_) call_ = unlinkHostName;
}

UnlinkPool::~UnlinkPool() {
    drain();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void UnlinkPool::unlink(std::string hostPath, std::string name) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (name.empty()) name = hostPath;
        queue_.push_back(Job{std::move(hostPath), std::move(name)});
        if (threads_.empty()) {
            for (std::size_t i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { work(); });
        }
    }
    queued_.notify_one();
}

std::vector<UnlinkPool::Failure> UnlinkPool::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
    std::vector<Failure> failures;
    failures.swap(failures_);
    return failures;
}

void UnlinkPool::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, nothing left
        Job job = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
        lock.unlock();
        const int error = call_(job.hostPath);
        lock.lock();
        if (error != 0) failures_.push_back(Failure{std::move(job.name), error});
        --busy_;
        if (queue_.empty() && busy_ == 0) idle_.notify_all();
    }
}

}  // namespace shiftwell
