/*
 * Runs the status request on a thread of its own and hands the answer over when the owner polls
 * isRunning. The caller's text is written only in collect, on the polling thread, so it must stay
 * alive until the check is collected or abandoned.
 */
#include "worker/statuscheck.h"

#include <chrono>
#include <optional>

namespace lumora {

// Held by both the object and the thread, so an abandoned thread still has valid state after run_
// is reset.
struct StatusCheck::Run {
    std::atomic<bool> abort{false};
    std::atomic<bool> running{true};
    std::optional<int> status; // written by the thread before running turns false
};

StatusCheck::~StatusCheck() {
    abandon();
    for (std::thread& thread : abandoned_)
        thread.join();
}

void StatusCheck::start(const QByteArray& address, const ProxyLogin& proxy, QByteArray* statusText) {
    abandon();
    statusText_ = statusText;
    run_ = std::make_shared<Run>();
    thread_ = std::thread(&StatusCheck::Perform, run_, address, proxy, userAgent_, notifier_);
}

bool StatusCheck::isRunning() {
    if (!run_)
        return false;
    if (run_->running.load(std::memory_order_acquire))
        return true;
    collect();
    return false;
}

void StatusCheck::abandon() {
    if (!run_)
        return;
    run_->abort.store(true, std::memory_order_release);
    run_.reset();
    statusText_ = nullptr;
    // Moved aside unjoined so that a new start need not wait; the destructor joins it.
    if (thread_.joinable())
        abandoned_.push_back(std::move(thread_));
}

// The thread has ended: its answer goes to the status text, once.
void StatusCheck::collect() {
    if (thread_.joinable())
        thread_.join();
    if (run_ && run_->status && statusText_)
        *statusText_ = QByteArray::number(*run_->status);
    run_.reset();
    statusText_ = nullptr;
}

void StatusCheck::Perform(std::shared_ptr<Run> run, QByteArray address, ProxyLogin proxy,
                          QByteArray userAgent, std::function<void()> notifier) {
    for (int attempt = 0; attempt < kAttempts && !run->abort.load(std::memory_order_acquire); ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(kPauseBeforeRetryMs));
        run->status = RequestHttpStatus(address, proxy, kRequestTimeoutSeconds, &run->abort, userAgent);
        if (run->status)
            break;
    }
    // Pairs with the acquire load in isRunning: whoever reads false also sees the finished status.
    run->running.store(false, std::memory_order_release);
    if (notifier && !run->abort.load(std::memory_order_acquire))
        notifier();
}

} // namespace lumora
