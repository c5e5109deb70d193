/*
 * Keeps captures around an update run, with the comparisons and end steps on a small thread pool
 * and the bookkeeping in the object's own thread. The wrapped host callbacks set a row's files
 * aside before its worker is let go, and start a comparison after its result is merged. Each
 * comparison sends its outcome back as a queued call to comparedOne, which collects the changes.
 * Once finish() has been called and no comparison is open, one last pool task writes what the run
 * leaves behind, and a queued call then emits settled().
 */
#include "workbench/history/capturehistory.h"

#include "common/fixedtext.h"
#include "workbench/history/changespage.h"
#include "workbench/store/records.h"
#include "workbench/update/updaterun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    changes_.run = IsoTime(QDateTime::currentDateTime());
}

// Waits for the running tasks, so none of them works on the project's files after the object is
// gone. Calls they have queued for this object by then are dropped by QObject's destructor:
// outcomes that arrive this late are not counted and settled() is not sent.
CaptureHistory::~CaptureHistory() {
    pool_.waitForDone();
}

void CaptureHistory::captureStarting(const QByteArray& key, const QByteArray& captured) {
    if (enabled())
        SetAsidePreviousCapture(projectFolder_, key, captured);
}

void CaptureHistory::captureMerged(const QByteArray& key, const QByteArray& before, const QByteArray& after) {
    if (!enabled())
        return;
    // Raised here before the task starts and lowered in comparedOne. The counter has no lock, so
    // this method must be called in the object's own thread, where the queued calls arrive too.
    ++running_;
    const CaptureValues previous = CaptureValuesOf(before);
    const CaptureValues current = CaptureValuesOf(after);
    // The change measures and the kept folder are not known yet; comparedOne fills them in when
    // the captures differ.
    ChangedUrl url{key,          current.captured, {}, {}, TrimValue(ReadUrlField(after, UrlField::Url)),
                   current.title};
    QPointer<CaptureHistory> self(this);
    pool_.start([self, folder = projectFolder_, url, previous, current, count = limits_.capturesPerUrl,
                 measure = measure_] {
        const KeepOutcome outcome = KeepPreviousCapture(folder, url.key, previous, current, count, measure);
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, url, outcome] {
                    if (self)
                        self->comparedOne(url, outcome);
                },
                Qt::QueuedConnection);
    });
}

void CaptureHistory::comparedOne(ChangedUrl url, const KeepOutcome& outcome) {
    --running_;
    writeFailed_ = writeFailed_ || outcome.failed;
    if (!outcome.problem.isEmpty())
        Q_EMIT problem(outcome.problem);
    // With nothing set aside, as on a URL's first capture, there is no comparison to count or
    // announce, but the task still had to be taken off running_.
    if (outcome.compared) {
        ++changes_.compared;
        if (outcome.changed) {
            url.change = outcome.change;
            url.keptFolder = outcome.folder;
            changes_.changed.append(url);
        }
        Q_EMIT compared(url.key, outcome.changed, outcome.change);
    }
    settleWhenIdle();
}

void CaptureHistory::finish() {
    finishing_ = true;
    settleWhenIdle();
}

// Called by finish() and after every comparison, whichever comes last. With two comparisons open,
// finish() returns here at running_ 2, the first outcome at 1, and the second goes through at 0.
// settled_ keeps the end steps from starting twice.
void CaptureHistory::settleWhenIdle() {
    if (!finishing_ || running_ > 0 || settled_)
        return;
    settled_ = true;
    // The end steps read and write many files: they run on the pool too.
    QPointer<CaptureHistory> self(this);
    pool_.start([self, folder = projectFolder_, limits = limits_, changes = changes_, on = enabled(),
                 shardRecord = shardRecord_] {
        // The damaged indexes the limit renamed aside are told first; what could not be written
        // makes the run's history fail. A shard's record waits for the merge, which also keeps the
        // project to its limit.
        QStringList failures;
        // Splits messages that are only told from real failures. Two damaged indexes and an
        // unwritten page give told 2 and size 3, so writeFailed is true; the two indexes alone
        // give 2 and 2, so it stays false.
        qsizetype told = 0;
        if (!shardRecord.isEmpty()) {
            if (on && !WriteUpdateChangesFile(shardRecord, changes))
                failures.append(
                    QStringLiteral("The record of this shard's changes, %1, could not be written.")
                        .arg(shardRecord));
        } else {
            const UpdateHistoryEnd end = EndUpdateHistory(folder, changes, on, limits.projectBytes);
            failures = end.limitProblems;
            told = failures.size();
            if (!end.recordWritten && on)
                failures.append(
                    QStringLiteral("The record of this update's changes could not be written in %1.")
                        .arg(HistoryRoot(folder)));
            if (!end.recordWritten && !on)
                failures.append(
                    QStringLiteral("The record of an earlier update's changes could not be removed: %1.")
                        .arg(UpdateChangesPath(folder)));
            if (!end.pageWritten)
                failures.append(
                    QStringLiteral("The page %1 could not be written.").arg(ChangesPagePath(folder)));
        }
        const bool writeFailed = failures.size() > told;
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self, failures, writeFailed] {
                    if (!self)
                        return;
                    self->writeFailed_ = self->writeFailed_ || writeFailed;
                    for (const QString& failure : failures)
                        Q_EMIT self->problem(failure);
                    // Set after the problems are sent, so settledNow() still answers false inside
                    // a problem() handler and true inside a settled() one.
                    self->ended_ = true;
                    Q_EMIT self->settled();
                },
                Qt::QueuedConnection);
    });
}

UpdateHistoryEnd EndUpdateHistory(const QString& projectFolder, const UpdateChanges& changes, bool on,
                                  qint64 projectBytes) {
    UpdateHistoryEnd end;
    if (on) {
        // Trimming comes first, so the record and the page are written over a history already cut
        // to its limit. A record that fails does not hold back the page.
        EnforceProjectLimit(projectFolder, projectBytes, &end.limitProblems);
        end.recordWritten = WriteUpdateChanges(projectFolder, changes);
    } else {
        end.recordWritten = RemoveUpdateChanges(projectFolder);
    }
    end.pageWritten = WriteChangesPage(projectFolder, changes, on);
    return end;
}

// Wraps the host's two callbacks, which must already be set because the wrappers call them
// unconditionally. `history` is held by reference and has to outlive the host's use of them.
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
        history.captureStarting(TrimValue(ReadUrlField(record, UrlField::Key)),
                                TrimValue(ReadUrlField(record, UrlField::Captured)));
        handedOver(row);
    };
    auto merge = std::move(host.merge);
    host.merge = [&history, recordOf, before, merge](qsizetype row, const QByteArray& block) {
        // The merge goes first so that recordOf answers the new record below. take() also removes
        // the stored one, so a second merge of the row without a new hand-over finds nothing and
        // starts no comparison.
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
