#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace lumora {

class SecondsClock;

// The time one capture job has. It starts when the job takes its command and ends a little before
// the workbench stops waiting for the slot (390 s after the command), so that the record is in the
// block by then. The waits for the engine (the document snapshot, the frames of the screenshot and
// the thumbnail) take their limits from what is left of it, keeping back what the steps after the
// images may need: on a busy machine they may wait tens of seconds where a quiet one needs a frame.
class JobBudget {
public:
    static constexpr qint64 kSeconds = 380;
    // Saving the HTML source may wait 15 s for the engine; the text and the record follow.
    static constexpr qint64 kAfterImagesSeconds = 20;
    static constexpr int kMinSnapshotWaitMs = 10000;
    static constexpr int kMaxSnapshotWaitMs = 120000;
    static constexpr int kMinFrameWaitMs = 1500;
    static constexpr int kMaxFrameWaitMs = 45000;

    // The budget starts now, on the clock's count.
    JobBudget(const SecondsClock& clock, qint64 seconds = kSeconds);

    qint64 secondsLeft() const;
    // The limit of the document snapshot: what is left before the images and the steps after
    // them, within the minimum and maximum above.
    int snapshotWaitMs() const;
    // The limit of the next frame wait when `waits` frame waits (1 or 2: the screenshot and the
    // thumbnail) are still to come: an equal share of what is left before the steps after the
    // images, within the minimum and maximum above.
    int frameWaitMs(int waits) const;

private:
    const SecondsClock& clock_;
    qint64 start_;
    qint64 seconds_;
};

// The length of a job's budget from the text of the LUMORA_WORKER_JOB_SECONDS variable: tests
// shorten it to see the limits act. Anything but a number from 1 to kSeconds gives kSeconds.
qint64 JobBudgetSeconds(QByteArrayView text);

} // namespace lumora
