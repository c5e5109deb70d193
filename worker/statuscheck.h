#pragma once

#include "common/netrequest.h"

#include <QByteArray>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace lumora {

// The page-status check: one thread that asks for an address's HTTP status, up to three times,
// and leaves the answer as decimal text. At most one check runs at a time; starting a new one
// abandons the running one. An abandoned check is told to abort, and whatever it finds afterwards
// is thrown away: it can no longer change any answer.
class StatusCheck {
public:
    static constexpr int kAttempts = 3;
    // The first attempt goes out at once; a failed one is tried again after a short pause.
    static constexpr int kPauseBeforeRetryMs = 100;
    static constexpr int kRequestTimeoutSeconds = 20;

    StatusCheck() = default;
    ~StatusCheck();
    StatusCheck(const StatusCheck&) = delete;
    StatusCheck& operator=(const StatusCheck&) = delete;

    // Called on the check's own thread when a check that was not abandoned ends; the waiter may
    // look at isRunning() then instead of at its next tick.
    void setEndedNotifier(std::function<void()> notifier) { notifier_ = std::move(notifier); }
    // The User-Agent header of the checks started afterwards; none sends no such header.
    void setUserAgent(const QByteArray& userAgent) { userAgent_ = userAgent; }

    // Starts a check of the address. The answer goes to *statusText when the check ends in time;
    // the text stays as it was when no attempt got an answer.
    void start(const QByteArray& address, const ProxyLogin& proxy, QByteArray* statusText);
    // False once the check has ended; its answer is then in the status text.
    bool isRunning();
    // Stops waiting for the running check; its late answer is discarded.
    void abandon();

private:
    struct Run;
    static void Perform(std::shared_ptr<Run> run, QByteArray address, ProxyLogin proxy, QByteArray userAgent,
                        std::function<void()> notifier);
    void collect();

    std::function<void()> notifier_;
    QByteArray userAgent_;
    std::shared_ptr<Run> run_;
    QByteArray* statusText_ = nullptr;
    std::thread thread_;
    // Abandoned threads end soon after their abort flag is set; they are joined here, not left
    // running past the object.
    std::vector<std::thread> abandoned_;
};

} // namespace lumora
