#pragma once

#include "workbench/history/capturekeeper.h"
#include "workbench/history/updatechanges.h"

#include <QObject>
#include <QThreadPool>

namespace lumora {

struct UpdateRunHost;

struct HistoryLimits {
    int capturesPerUrl = 10; // 0: no history
    qint64 projectBytes = qint64(1024) << 20;
};

// What the end steps of an update's history over a project (EndUpdateHistory) left undone.
struct UpdateHistoryEnd {
    QStringList limitProblems; // damaged indexes the size limit renamed aside: told, not failures
    bool recordWritten = true; // History/changes.json written, or with the history off removed
    bool pageWritten = true;   // changes.html
    bool failed() const { return !recordWritten || !pageWritten; }
};

// The end steps of an update, or of the merge of its shards, over the project folder. With the
// history on, the project's history is kept to projectBytes and the run's changes are recorded;
// with it off, the run compared nothing, so an earlier run's record must not stand for it and is
// removed. changes.html is written either way.
UpdateHistoryEnd EndUpdateHistory(const QString& projectFolder, const UpdateChanges& changes, bool on,
                                  qint64 projectBytes);

// The history of one update run over one project: sets each URL's earlier capture aside before
// its worker writes, compares and keeps it on threads of its own once the new capture is merged,
// and at the end trims the project's history to its size limit and writes History/changes.json
// and the page changes.html.
// Nothing in it waits on the thread that calls it; settled() tells when all is done.
class CaptureHistory final : public QObject {
    Q_OBJECT
public:
    CaptureHistory(QString projectFolder, HistoryLimits limits, ImageMeasure measure,
                   QObject* parent = nullptr);
    ~CaptureHistory() override;

    bool enabled() const { return limits_.capturesPerUrl > 0; }
    // One shard of a split update: the run's record goes to this file, and the project's size
    // limit and changes.html are left to the merge, which sees every shard's record.
    void setShardRecord(const QString& path) { shardRecord_ = path; }

    // Called before the URL's worker starts; `captured` is its record's capture time stamp.
    void captureStarting(const QByteArray& key, const QByteArray& captured);
    // Called once the new capture is merged into its record; `before` is the record as it was.
    void captureMerged(const QByteArray& key, const QByteArray& before, const QByteArray& after);
    // The run is over: settled() follows once every comparison has ended and the run's record
    // is written.
    void finish();
    bool settledNow() const { return ended_; }

    const UpdateChanges& changes() const { return changes_; }
    // Something of the history could not be written (told by problem() too); a damaged index that
    // was renamed aside is told only.
    bool writeFailed() const { return writeFailed_; }

Q_SIGNALS:
    // A URL's new capture was compared with its earlier one; `changed` false means 0 and 0.
    void compared(const QByteArray& key, bool changed, const lumora::CaptureChange& change);
    // Something of the history could not be read or written; the update goes on.
    void problem(const QString& text);
    void settled();

private:
    void comparedOne(ChangedUrl url, const KeepOutcome& outcome);
    void settleWhenIdle();

    QString projectFolder_;
    HistoryLimits limits_;
    ImageMeasure measure_;
    QThreadPool pool_;
    UpdateChanges changes_;
    QString shardRecord_;
    int running_ = 0;
    bool finishing_ = false;
    bool settled_ = false; // the end steps have begun
    bool ended_ = false;
    bool writeFailed_ = false;
};

// Puts the history into an update run's host: before a row's worker starts its files are set
// aside, and after its result is merged the comparison begins. recordOf answers a row's record.
void AttachHistory(UpdateRunHost& host, CaptureHistory& history,
                   std::function<QByteArray(qsizetype row)> recordOf);

} // namespace lumora
