#pragma once

#include "browser/linksnapshot.h"
#include "common/urltext.h"
#include "workbench/store/listroom.h"
#include "workbench/store/recordlist.h"
#include "workbench/urls/linklist.h"
#include "workbench/urls/linkscanner.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

namespace lumora {

// What an import brought.
struct ImportOutcome {
    RecordList records;   // one per link, in the list's order
    SkipCounts skipped;   // links found that no browser could load
    bool readable = true; // false when the file could not be read at all
    // The links would take the list beyond what the store holds (ListRoom): no records are made.
    bool tooLarge = false;
};

// What adding an import's records to a project came to.
struct ImportResult {
    qsizetype added = 0; // counted once the list was saved
    SkipCounts skipped;
    QString failure; // why nothing was added; empty when it was
};

// "URLs added - 7     ", and on a line of its own what was skipped and why.
QString AddedUrlsText(qsizetype added, const SkipCounts& skipped);

// One import of addresses into the open project, from a file or from a text. The links are
// collected and their records made on a thread of the import's own, so that a file of many
// megabytes never holds up the window; the owner takes the records when finished() arrives, on
// its own thread, and adds and saves them in one go. Destroying the import stops the thread at
// its next check and waits for it; nothing arrives afterwards.
class UrlImport final : public QObject {
    Q_OBJECT
public:
    // The proxy credentials are removed from the links; the records name the project folder; the
    // room is what the project's list may still take. A file larger than the whole of a list is
    // refused unread, and collecting stops as soon as the links found could no longer fit.
    UrlImport(const ProxyCredentials& proxy, const QByteArray& projectFolderName, const ListRoom& room,
              QObject* parent = nullptr);
    ~UrlImport() override;

    // Starts on a file (read by its extension: HTML, web archive or text) or on a text such as the
    // clipboard's. One start per import.
    void startFile(const QString& path);
    void startText(const QString& text);
    // Or on the links of a page the loader shows.
    void startLinks(PageLinks page);
    // Stops the thread at its next check; finished() still comes, with what was made until then
    // (nothing, when the links were still being collected).
    void cancel() { cancelled_.store(true); }

    static constexpr int kProgressMaximum = 1000;

Q_SIGNALS:
    // How far the import has come, 0 to kProgressMaximum.
    void progressChanged(int value);
    // What the import brought.
    void finished(const lumora::ImportOutcome& outcome);

private:
    // Runs on the thread: fills the list, reporting through the progress function; false when
    // the source could not be read.
    using Collect = std::function<bool(LinkList& list, const ScanProgress& progress)>;
    void start(qint64 size, Collect collect);
    void run(qint64 size, const Collect& collect);
    void makeRecords(LinkList& list, ImportOutcome& outcome);
    void report(int value);

    ProxyCredentials proxy_;
    QByteArray folderName_;
    ListRoom room_;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> reported_{-1};
    std::thread thread_;
};

} // namespace lumora

Q_DECLARE_METATYPE(lumora::ImportOutcome)
