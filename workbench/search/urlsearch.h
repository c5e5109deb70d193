#pragma once

#include "workbench/search/phrasematcher.h"
#include "workbench/store/recordlist.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace lumora {

// What the search looks at for one row of the URL list, in this order: the address, the page
// title, the keywords and the description (each trimmed), then the saved page text.
struct SearchRow {
    QByteArray url;
    QByteArray title;
    QByteArray keywords;
    QByteArray description;
    QString textFile; // empty when the record names no file (a damaged key)
};

// The search row of a UrlRecord of the project in the folder.
SearchRow SearchRowOf(const QByteArray& record, const QString& projectFolder);

// True when the file holds the phrase. A missing, empty or unreadable file, or one that is not a
// regular file, holds nothing. The file is read in pieces, so its size does not matter; an abort
// ends the reading (false).
bool FileContains(const QString& fileName, const PhraseMatcher& matcher,
                  const std::atomic<bool>* abort = nullptr);

// The row matches in its fields, or else in its text file; the file is read only when no field matched.
bool RowMatches(const SearchRow& row, const PhraseMatcher& matcher, const std::atomic<bool>* abort = nullptr);

// The positions of the matching rows, ascending, searched on `threads` threads (the calling one
// among them). Empty after an abort.
QList<qsizetype> FindMatchingRows(const QList<SearchRow>& rows, const PhraseMatcher& matcher, int threads,
                                  const std::atomic<bool>* abort = nullptr);

// How the rows are searched: FindMatchingRows unless a caller gives another way.
using RowFinder = std::function<QList<qsizetype>(const QList<SearchRow>& rows, const PhraseMatcher& matcher,
                                                 const std::atomic<bool>* abort)>;

// A search that runs on threads of its own and hands its result to the thread this object lives
// on by a queued signal. Nothing here waits for the search: an abandoned search (abandon() or the
// object's end) is told to stop, goes on to its end by itself, and its result is dropped.
class UrlSearch final : public QObject {
    Q_OBJECT
public:
    explicit UrlSearch(RowFinder finder = {}, QObject* parent = nullptr);
    ~UrlSearch() override;

    // Starts a search; false while one is running.
    bool start(QList<SearchRow> rows, const QString& phrase, bool caseSensitive);
    bool isRunning() const { return running_; }
    // Stops a running search; its result never arrives.
    void abandon();

    static int Threads();

Q_SIGNALS:
    // The positions (in the rows handed to start) of the matching rows, ascending.
    void finished(const QList<qsizetype>& matches);

private:
    // Shared with the search thread: the object to report to while it still wants the result.
    struct Mailbox {
        std::mutex lock;
        UrlSearch* owner = nullptr;
        quint64 generation = 0;
    };

    void delivered(const QList<qsizetype>& matches, quint64 generation);

    RowFinder finder_;
    std::shared_ptr<Mailbox> mailbox_;
    std::shared_ptr<std::atomic<bool>> abort_;
    bool running_ = false;
    quint64 generation_ = 0;
};

} // namespace lumora
