/*
 * Collects links on a worker thread, turns them into records and hands the outcome to the owner's
 * thread through queued calls. Each start function wraps its source in a collector, which run()
 * calls before makeRecords(). The room is checked three times: source size first, link count while
 * collecting, exact bytes before records are made. The atomic cancelled_ is how the owner's thread
 * reaches the worker.
 */
#include "workbench/urls/urlimport.h"

#include "workbench/store/records.h"
#include "workbench/urls/documentlinks.h"
#include "workbench/urls/filelinks.h"
#include "workbench/urls/urlrecordedit.h"

#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace lumora {

namespace {

// Collecting the links is the long part; making the records takes the rest of the bar.
constexpr int kScanShare = 700;

} // namespace

QString AddedUrlsText(qsizetype added, const SkipCounts& skipped) {
    const QString text = QStringLiteral("URLs added - ") + QString::number(added) + QStringLiteral("     ");
    const QString why = skipped.describe();
    return why.isEmpty() ? text : text + QLatin1Char('\n') + why + QStringLiteral("     ");
}

UrlImport::UrlImport(const ProxyCredentials& proxy, const QByteArray& projectFolderName, const ListRoom& room,
                     QObject* parent)
    : QObject(parent), proxy_(proxy), folderName_(projectFolderName), room_(room) {
}

UrlImport::~UrlImport() {
    cancel();
    // The worker uses this object's members, so it must have ended before they are destroyed.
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

void UrlImport::startLinks(PageLinks page) {
    // Size 0 passes the size test, and this collector ignores the progress function, so a cancel
    // or a lack of room takes effect only after it returns.
    start(0, [page = std::move(page), proxy = proxy_](LinkList& list, const ScanProgress&) {
        ExtractDocumentLinks(page, list, proxy);
        return true;
    });
}

void UrlImport::start(qint64 size, Collect collect) {
    // A thread that has finished stays joinable until it is joined, so a second start is ignored
    // even after the first import has ended.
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
    ImportOutcome outcome;
    // Every record is at least its fixed part: more links than this can never fit.
    const qsizetype mostLinks = room_.recordsLeft(kUrlFixedLength);
    if (size > room_.limits().maxTextBytes) {
        outcome.tooLarge = true;
    } else {
        LinkList list;
        const ScanProgress progress = [this, size, &list, &outcome, mostLinks](qint64 done) {
            // With size 2000 and done 500 this reports 700 * 500 / 2000 = 175. The divisor is at
            // least 1, so an empty source does not divide by zero.
            report(int(kScanShare * std::clamp<qint64>(done, 0, std::max<qint64>(size, 1)) /
                       std::max<qint64>(size, 1)));
            if (list.size() > mostLinks)
                outcome.tooLarge = true;
            return !cancelled_.load() && !outcome.tooLarge;
        };
        outcome.readable = collect(list, progress);
        outcome.skipped = list.skipped();
        if (!cancelled_.load() && !outcome.tooLarge)
            makeRecords(list, outcome);
    }
    report(kProgressMaximum);
    QMetaObject::invokeMethod(
        this, [this, outcome = std::move(outcome)] { Q_EMIT finished(outcome); }, Qt::QueuedConnection);
}

// The whole list is checked against the room before the first record is made.
void UrlImport::makeRecords(LinkList& list, ImportOutcome& outcome) {
    QList<QByteArray> addresses;
    {
        const QStringList links = list.sorted();
        // Drops the collected links early, so that they are not held beside both the sorted copy
        // and the UTF-8 addresses.
        list = LinkList();
        addresses.reserve(links.size());
        for (const QString& link : links) {
            addresses.append(TrimSpacesAndControls(link).toUtf8());
            // The address is charged in UTF-8 bytes on top of the fixed part. Returning here
            // leaves the outcome without records.
            if (!room_.take(kUrlFixedLength + addresses.last().size())) {
                outcome.tooLarge = true;
                return;
            }
        }
    }
    outcome.records.reserve(addresses.size());
    UrlRecordMaker maker(folderName_);
    for (qsizetype i = 0; i < addresses.size() && !cancelled_.load(); ++i) {
        // The exchange empties each address once used, so memory for addresses shrinks as the
        // records grow.
        outcome.records.append(maker.make(std::exchange(addresses[i], {})));
        // For 4096 addresses, i = 2048 reports 700 + 300 * 2048 / 4096 = 850.
        if (i % 1024 == 0)
            report(kScanShare + int((kProgressMaximum - kScanShare) * i / addresses.size()));
    }
}

} // namespace lumora
