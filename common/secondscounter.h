#pragma once

#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lumora {

// The clock of every bounded wait: a count of whole seconds. Tests hand in their own.
class SecondsClock {
public:
    virtual ~SecondsClock() = default;
    virtual qint64 seconds() const = 0;
};

// A background thread that increments a counter once a second until it is stopped.
class SecondsCounter final : public SecondsClock {
public:
    SecondsCounter();
    ~SecondsCounter() override;
    SecondsCounter(const SecondsCounter&) = delete;
    SecondsCounter& operator=(const SecondsCounter&) = delete;

    qint64 seconds() const override { return count_.load(std::memory_order_relaxed); }
    bool running() const { return thread_.joinable(); }

    // Ends the thread; the counter keeps its last value. Safe to call more than once.
    void stop();

private:
    void run();

    std::atomic<qint64> count_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
    std::thread thread_;
};

} // namespace lumora
