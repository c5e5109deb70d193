#include "workbench/history/capturehistory.h"

#include "common/fixedtext.h"
#include "workbench/store/records.h"
#include "workbench/update/updaterun.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <memory>

namespace lumora {

namespace {

// Hashing and comparing are mostly disk and memory work: two at a time keep pace with ten workers.
constexpr int kComparingThreads = 2;

} // namespace

CaptureHistory::CaptureHistory(QString projectFolder, HistoryLimits limits, ImageMeasure measure,
                               QObject* parent)
    : QObject(parent), projectFolder_(std::move(projectFolder)), limits_(limits),
      measure_(std::move(measure)) {
    pool_.setMaxThreadCount(kComparingThreads);
    const QDateTime now = QDateTime::currentDateTime();
    changes_.run = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
}

CaptureHistory::~CaptureHistory() {
    pool_.waitForDone();
}

void CaptureHistory::captureStarting(const QByteArray& key) {
    if (enabled())
        SetAsidePreviousCapture(projectFolder_, key);
}

void CaptureHistory::captureMerged(const QByteArray& key, const QByteArray& before, const QByteArray& after) {
    if (!enabled())
        return;
    ++running_;
    const CaptureValues previous = CaptureValuesOf(before);
    const CaptureValues current = CaptureValuesOf(after);
    QPointer<CaptureHistory> self(this);
    pool_.start([self, folder = projectFolder_, key, previous, current, count = limits_.capturesPerUrl,
                 measure = measure_] {
        const KeepOutcome outcome = KeepPreviousCapture(folder, key, previous, current, count, measure);
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, key, captured = current.captured, outcome] {
                    if (self)
                        self->comparedOne(key, captured, outcome);
                },
                Qt::QueuedConnection);
    });
}

void CaptureHistory::comparedOne(const QByteArray& key, const QByteArray& captured,
                                 const KeepOutcome& outcome) {
    --running_;
    if (!outcome.problem.isEmpty())
        Q_EMIT problem(outcome.problem);
    if (outcome.compared) {
        ++changes_.compared;
        if (outcome.changed)
            changes_.changed.append(ChangedUrl{key, captured, outcome.change});
        Q_EMIT compared(key, outcome.changed, outcome.change);
    }
    settleWhenIdle();
}

void CaptureHistory::finish() {
    finishing_ = true;
    settleWhenIdle();
}

void CaptureHistory::settleWhenIdle() {
    if (!finishing_ || running_ > 0 || settled_)
        return;
    settled_ = true;
    if (enabled()) {
        EnforceProjectLimit(projectFolder_, limits_.projectBytes);
        if (!WriteUpdateChanges(projectFolder_, changes_))
            Q_EMIT problem(QStringLiteral("The record of this update's changes could not be written in %1.")
                               .arg(HistoryRoot(projectFolder_)));
    }
    Q_EMIT settled();
}

void AttachHistory(UpdateRunHost& host, CaptureHistory& history,
                   std::function<QByteArray(qsizetype row)> recordOf) {
    if (!history.enabled())
        return;
    // The record of each row as it was when its worker started.
    auto before = std::make_shared<QHash<qsizetype, QByteArray>>();
    auto handedOver = std::move(host.handedOver);
    host.handedOver = [&history, recordOf, before, handedOver](qsizetype row) {
        const QByteArray record = recordOf(row);
        before->insert(row, record);
        history.captureStarting(TrimValue(ReadUrlField(record, UrlField::Key)));
        handedOver(row);
    };
    auto merge = std::move(host.merge);
    host.merge = [&history, recordOf, before, merge](qsizetype row, const QByteArray& block) {
        merge(row, block);
        const QByteArray earlier = before->take(row);
        if (earlier.isEmpty())
            return;
        const QByteArray record = recordOf(row);
        const QByteArray key = TrimValue(ReadUrlField(record, UrlField::Key));
        // Only a merge into the same URL: the rows did not move under the run.
        if (key == TrimValue(ReadUrlField(earlier, UrlField::Key)))
            history.captureMerged(key, earlier, record);
    };
}

} // namespace lumora
