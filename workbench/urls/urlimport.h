#pragma once

#include "common/urltext.h"
#include "workbench/store/recordlist.h"
#include "workbench/urls/linklist.h"
#include "workbench/urls/linkscanner.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

namespace lumora {

// One import of addresses into the open project, from a file or from a text. The links are
// collected and their records made on a thread of the import's own, so that a file of many
// megabytes never holds up the window; the owner takes the records when finished() arrives, on
// its own thread, and adds and saves them in one go. Destroying the import stops the thread at
// its next check and waits for it; nothing arrives afterwards.
class UrlImport final : public QObject {
    Q_OBJECT
public:
    // The proxy credentials are removed from the links; the records name the project folder.
    UrlImport(const ProxyCredentials& proxy, const QByteArray& projectFolderName, QObject* parent = nullptr);
    ~UrlImport() override;

    // Starts on a file (read by its extension: HTML, web archive or text) or on a text such as the
    // clipboard's. One start per import.
    void startFile(const QString& path);
    void startText(const QString& text);
    // Stops the thread at its next check; finished() still comes, with what was made until then
    // (nothing, when the links were still being collected).
    void cancel() { cancelled_.store(true); }

    static constexpr int kProgressMaximum = 1000;

Q_SIGNALS:
    // How far the import has come, 0 to kProgressMaximum.
    void progressChanged(int value);
    // The new records, one per link in the list's order; readable tells whether the file could be
    // read at all.
    void finished(const lumora::RecordList& records, bool readable);

private:
    // Runs on the thread: fills the list, reporting through the progress function; false when
    // the source could not be read.
    using Collect = std::function<bool(LinkList& list, const ScanProgress& progress)>;
    void start(qint64 size, Collect collect);
    void run(qint64 size, const Collect& collect);
    void report(int value);

    ProxyCredentials proxy_;
    QByteArray folderName_;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> reported_{-1};
    std::thread thread_;
};

} // namespace lumora
