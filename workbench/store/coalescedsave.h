#pragma once

#include "workbench/store/recordlist.h"
#include "workbench/store/savegate.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

namespace lumora {

// Saves a list file that changes often (the URL list during an update run) at most once per
// interval, off the calling thread. Each request hands over the list as it is now (a QList copy:
// the records are shared, not copied); the save writes the latest one it was given. Compression
// and the atomic replacement (SaveList) run on a thread of their own, one save at a time; the
// outcome comes back through saved() on the caller's thread.
class CoalescedListSaver final : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalMs = 1000;

    explicit CoalescedListSaver(SaveGate& gate, QObject* parent = nullptr);
    // Writes what is still pending and waits for it.
    ~CoalescedListSaver() override;

    void setInterval(int milliseconds) { intervalMs_ = milliseconds; }

    // The list of this file has changed. A request for another file than the pending one saves
    // the pending one first.
    void request(const QString& path, const RecordList& list);
    // Saves what is pending now, without waiting for the interval (still off this thread).
    void flush();
    // Saves what is pending and blocks until every save has landed: for the program's end.
    void finish();
    // The caller is about to save a newer list of this file itself: the pending list of the file
    // is dropped unwritten. A save already running still lands.
    void discardPending(const QString& path);

    // True while a save runs or waits for its turn.
    bool busy() const { return pending_ || flight_.joinable(); }

Q_SIGNALS:
    // One save has landed: `error` says why it failed.
    void saved(const QString& path, bool ok, const QString& error);
    // Nothing is pending or running any more.
    void settled();

private:
    // What the save thread leaves for this thread; `done` is set last.
    struct Outcome {
        QString path;
        bool ok = false;
        QString error;
        std::atomic<bool> done{false};
    };

    void schedule();
    void startSave();
    void landed();

    SaveGate& gate_;
    int intervalMs_ = kDefaultIntervalMs;
    QString pendingPath_;
    RecordList pendingList_;
    bool pending_ = false;
    bool flushing_ = false;
    std::thread flight_;
    std::shared_ptr<Outcome> outcome_;
    QElapsedTimer lastStart_;
    QTimer timer_;
};

} // namespace lumora
