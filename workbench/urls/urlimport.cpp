#include "workbench/urls/urlimport.h"

#include "workbench/urls/filelinks.h"
#include "workbench/urls/urlrecordedit.h"

#include <QFileInfo>
#include <algorithm>

namespace lumora {

namespace {

// Collecting the links is the long part; making the records takes the rest of the bar.
constexpr int kScanShare = 700;

} // namespace

UrlImport::UrlImport(const ProxyCredentials& proxy, const QByteArray& projectFolderName, QObject* parent)
    : QObject(parent), proxy_(proxy), folderName_(projectFolderName) {
}

UrlImport::~UrlImport() {
    cancel();
    if (thread_.joinable())
        thread_.join();
}

void UrlImport::startFile(const QString& path) {
    start(QFileInfo(path).size(), [path, proxy = proxy_](LinkList& list, const ScanProgress& progress) {
        return ExtractFileLinks(path, list, proxy, progress);
    });
}

void UrlImport::startText(const QString& text) {
    start(text.size(), [text, proxy = proxy_](LinkList& list, const ScanProgress& progress) {
        ExtractTextLinks(text, list, proxy, progress);
        return true;
    });
}

void UrlImport::start(qint64 size, Collect collect) {
    if (thread_.joinable())
        return;
    thread_ = std::thread([this, size, collect = std::move(collect)] { run(size, collect); });
}

// Progress goes to the owner's thread only when the bar would move.
void UrlImport::report(int value) {
    if (reported_.exchange(value) == value)
        return;
    QMetaObject::invokeMethod(
        this, [this, value] { Q_EMIT progressChanged(value); }, Qt::QueuedConnection);
}

void UrlImport::run(qint64 size, const Collect& collect) {
    LinkList list;
    const ScanProgress progress = [this, size](qint64 done) {
        report(int(kScanShare * std::clamp<qint64>(done, 0, std::max<qint64>(size, 1)) /
                   std::max<qint64>(size, 1)));
        return !cancelled_.load();
    };
    const bool readable = collect(list, progress);

    RecordList records;
    if (!cancelled_.load()) {
        const QStringList links = list.sorted();
        list = LinkList();
        records.reserve(links.size());
        UrlRecordMaker maker(folderName_);
        for (qsizetype i = 0; i < links.size() && !cancelled_.load(); ++i) {
            records.append(maker.make(TrimSpacesAndControls(links[i]).toUtf8()));
            if (i % 1024 == 0)
                report(kScanShare + int((kProgressMaximum - kScanShare) * i / links.size()));
        }
    }
    report(kProgressMaximum);
    QMetaObject::invokeMethod(
        this, [this, records = std::move(records), readable] { Q_EMIT finished(records, readable); },
        Qt::QueuedConnection);
}

} // namespace lumora
