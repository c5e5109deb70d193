#include "worker/jobwait.h"

#include "common/secondscounter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

namespace lumora {

JobWait::End JobWait::run(const std::function<bool()>& done, const std::function<bool()>& timedOut,
                          int pollMs) const {
    auto finished = [&]() -> std::optional<End> {
        if (stop_)
            return End::Stopped;
        if (done())
            return End::Done;
        if (timedOut())
            return End::TimedOut;
        return std::nullopt;
    };
    std::optional<End> end = finished();
    if (end)
        return *end;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        end = finished();
        if (end)
            loop.quit();
    });
    const auto check = [&] {
        end = finished();
        if (end)
            loop.quit();
    };
    // A wake() from an event handler checks at once instead of at the next tick; the wait that
    // this one interrupts gets its own wake back afterwards.
    std::function<void()> outer = std::exchange(wake_, check);
    poll.start();
    loop.exec();
    wake_ = std::move(outer);
    // The loop also ends when the application quits: the wait counts as stopped then.
    return end.value_or(End::Stopped);
}

JobWait::End JobWait::untilSeconds(const std::function<bool()>& done, qint64 limitSeconds) const {
    const qint64 start = clock_.seconds();
    return run(
        done, [&] { return clock_.seconds() - start > limitSeconds; }, kPollMs);
}

JobWait::End JobWait::untilMs(const std::function<bool()>& done, int limitMs) const {
    QElapsedTimer elapsed;
    elapsed.start();
    return run(
        done, [&] { return elapsed.elapsed() >= limitMs; }, std::clamp(limitMs, 1, kPollMs));
}

void JobWait::wake() const {
    if (wake_)
        wake_();
}

void JobWait::pause(int ms) const {
    untilMs([] { return false; }, ms);
}

} // namespace lumora
