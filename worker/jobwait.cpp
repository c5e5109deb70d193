#include "worker/jobwait.h"

#include "common/secondscounter.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <optional>

namespace lumora {

JobWait::End JobWait::run(const std::function<bool()>& done, const std::function<bool()>& timedOut) const {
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
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        end = finished();
        if (end)
            loop.quit();
    });
    poll.start();
    loop.exec();
    return *end;
}

JobWait::End JobWait::untilSeconds(const std::function<bool()>& done, qint64 limitSeconds) const {
    const qint64 start = clock_.seconds();
    return run(done, [&] { return clock_.seconds() - start > limitSeconds; });
}

JobWait::End JobWait::untilMs(const std::function<bool()>& done, int limitMs) const {
    QElapsedTimer elapsed;
    elapsed.start();
    return run(done, [&] { return elapsed.elapsed() >= limitMs; });
}

void JobWait::pause(int ms) const {
    untilMs([] { return false; }, ms);
}

} // namespace lumora
