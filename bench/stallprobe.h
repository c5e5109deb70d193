#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace lumora::bench {

// How late a 5-ms timer on this thread fires: the longest time the thread was kept from its
// events since the probe was made (or reset).
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kIntervalMs);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            const qint64 now = clock_.nsecsElapsed();
            worst_ = std::max(worst_, now - last_ - qint64(kIntervalMs) * 1000000);
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    void reset() {
        worst_ = 0;
        last_ = clock_.nsecsElapsed();
    }
    double worstMs() const { return double(worst_) / 1e6; }

private:
    static constexpr int kIntervalMs = 5;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
};

// Runs this thread's event loop until `done` answers true (asked every millisecond), then 20 ms
// more so that a probe sees the lateness of its last tick.
inline void RunEventsUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start();
    loop.exec();
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace lumora::bench
