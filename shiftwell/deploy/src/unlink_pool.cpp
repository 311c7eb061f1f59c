#include "shiftwell/deploy/unlink_pool.h"

#include <system_error>

#include "platform/host_name.h"

namespace shiftwell {

UnlinkPool::UnlinkPool(std::size_t threads, UnlinkCall call, ThreadStart start)
    : threadCount_(threads == 0 ? 1 : threads), call_(std::move(call)), start_(std::move(start)) {
    if (!call_) call_ = platform::removeHostName;
    if (!start_) start_ = [](std::function<void()> body) { return std::thread(std::move(body)); };
    // Room for every thread now: a thread made is always kept, never lost
    // to a failed growth of the list (which would end the program).
    threads_.reserve(threadCount_);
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
    if (name.empty()) name = hostPath;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (haveThreads()) {
            queue_.push_back(Job{std::move(hostPath), std::move(name)});
            queued_.notify_one();
            return;
        }
    }
    const int error = call_(hostPath);
    if (error != 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        failures_.push_back(Failure{std::move(name), error});
    }
}

bool UnlinkPool::haveThreads() {
    if (threads_.empty() && !noThreads_) {
        while (threads_.size() < threadCount_) {
            try {
                threads_.push_back(start_([this] { work(); }));
            } catch (const std::system_error&) {
                break;  // as many as the system gives
            }
        }
        noThreads_ = threads_.empty();
    }
    return !threads_.empty();
}

std::vector<UnlinkPool::Failure> UnlinkPool::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
    // The next files ask the system for threads again: a limit reached
    // for one tree may be gone by the next.
    noThreads_ = false;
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
