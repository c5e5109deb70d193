/*
 * Turns the seconds left of a job into millisecond limits for its waits. Each limit is worked out
 * anew when asked for, so earlier delays shorten later waits, down to the minimum.
 */
#include "worker/jobbudget.h"

#include "common/secondscounter.h"

#include <QByteArray>
#include <algorithm>

namespace lumora {

namespace {

int ClampedMs(qint64 seconds, int minMs, int maxMs) {
    const qint64 ms = std::max<qint64>(seconds, 0) * 1000;
    return int(std::clamp<qint64>(ms, minMs, maxMs));
}

} // namespace

JobBudget::JobBudget(const SecondsClock& clock, qint64 seconds)
    : clock_(clock), start_(clock.seconds()), seconds_(seconds) {
}

qint64 JobBudget::secondsLeft() const {
    return std::max<qint64>(seconds_ - (clock_.seconds() - start_), 0);
}

int JobBudget::snapshotWaitMs() const {
    // With 60 s left, 20 are kept for the later steps and 3 for two shortest frame waits, which
    // gives 37000 ms.
    const qint64 forFrames = 2 * kMinFrameWaitMs / 1000;
    return ClampedMs(secondsLeft() - kAfterImagesSeconds - forFrames, kMinSnapshotWaitMs, kMaxSnapshotWaitMs);
}

int JobBudget::frameWaitMs(int waits) const {
    // With 60 s left and two waits to come, the share is 20 s.
    const qint64 share = (secondsLeft() - kAfterImagesSeconds) / std::max(waits, 1);
    return ClampedMs(share, kMinFrameWaitMs, kMaxFrameWaitMs);
}

qint64 JobBudgetSeconds(QByteArrayView text) {
    bool ok = false;
    const qint64 seconds = text.toByteArray().toLongLong(&ok);
    return ok && seconds >= 1 && seconds <= JobBudget::kSeconds ? seconds : JobBudget::kSeconds;
}

} // namespace lumora
