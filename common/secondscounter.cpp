/*
 * A thread sleeps until each one-second deadline and counts it, until stop() sets the flag, wakes
 * it and joins.
 */
#include "common/secondscounter.h"

#include <chrono>

namespace lumora {

SecondsCounter::SecondsCounter() : thread_([this] { run(); }) {
}

SecondsCounter::~SecondsCounter() {
    stop();
}

void SecondsCounter::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void SecondsCounter::run() {
    std::unique_lock lock(mutex_);
    auto next = std::chrono::steady_clock::now();
    while (!stopRequested_) {
        // Counting on from the previous deadline keeps late wake-ups from adding up to drift.
        next += std::chrono::seconds(1);
        if (wake_.wait_until(lock, next, [this] { return stopRequested_; }))
            break;
        count_.fetch_add(1, std::memory_order_relaxed);
    }
}

} // namespace lumora
