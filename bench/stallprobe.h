#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <time.h>

namespace lumora::bench {

// The processor time the calling thread has used so far, in nanoseconds.
inline qint64 ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// How late a 5-ms timer on this thread fires: the longest time the thread was kept from its
// events since the probe was made (or reset), and how much of that time the thread itself spent
// on the processor (the rest it waited: for a lock, the disk, or a processor taken by others).
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kIntervalMs);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            const qint64 now = clock_.nsecsElapsed();
            const qint64 cpu = ThreadCpuNs();
            const qint64 late = now - last_ - qint64(kIntervalMs) * 1000000;
            if (late > worst_) {
                worst_ = late;
                worstCpu_ = cpu - lastCpu_;
            }
            last_ = now;
            lastCpu_ = cpu;
        });
        clock_.start();
        timer_.start();
    }
    void reset() {
        worst_ = 0;
        worstCpu_ = 0;
        last_ = clock_.nsecsElapsed();
        lastCpu_ = ThreadCpuNs();
    }
    double worstMs() const { return double(worst_) / 1e6; }
    // The thread's processor time from the tick before the longest stall to the tick that ended it.
    double worstCpuMs() const { return double(worstCpu_) / 1e6; }

private:
    static constexpr int kIntervalMs = 5;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
    qint64 lastCpu_ = 0;
    qint64 worstCpu_ = 0;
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
