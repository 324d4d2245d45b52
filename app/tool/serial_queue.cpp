/*
 * Runs posted jobs on one worker thread: post() appends under the mutex and wakes run(), which
 * takes jobs from the front and runs them unlocked.
 */
#include "app/tool/serial_queue.h"

namespace molv {

SerialQueue::SerialQueue() : thread_([this] { run(); }) {}

// Jobs still queued are run before join() returns, since run() leaves its loop only on an empty
// queue.
SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SerialQueue::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SerialQueue::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void SerialQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return; // stopping, and everything queued has run
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set before the lock is released; otherwise drain() could take the emptied queue for
        // finished while its last job still runs.
        busy_ = true;
        lock.unlock();
        try {
            job();
        } catch (...) {
        }
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

} // namespace molv
