#include "workbench/urls/urlimport.h"

#include "common/recordkey.h"
#include "common/timestamp.h"
#include "workbench/store/records.h"
#include "workbench/urls/documentlinks.h"
#include "workbench/urls/filelinks.h"
#include "workbench/urls/urlrecordedit.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace lumora {

namespace {

// Collecting the links is the long part; making the records takes the rest of the bar.
constexpr int kScanShare = 700;
// A list of this many records or more is made by several threads, at most this many.
constexpr qsizetype kRecordsPerPart = 8192;
constexpr int kMostParts = 4;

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

namespace {

// Runs work(from, to, first) over 0..count in parts, each on a thread of its own for a long list;
// the first part runs on the calling thread, and so do the parts no thread could be started for.
void InParts(qsizetype count, const std::function<void(qsizetype from, qsizetype to, bool first)>& work) {
    const int parts =
        count < kRecordsPerPart ? 1 : std::clamp(int(std::thread::hardware_concurrency()), 1, kMostParts);
    const qsizetype partSize = (count + parts - 1) / parts;
    const auto from = [partSize](int part) {
        return part * partSize;
    };
    const auto to = [partSize, count](int part) {
        return std::min(count, (part + 1) * partSize);
    };
    std::vector<std::thread> helpers;
    int started = 1;
    try {
        helpers.reserve(std::size_t(parts - 1));
        for (; started < parts; ++started)
            helpers.emplace_back(work, from(started), to(started), false);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    work(from(0), to(0), true);
    for (int part = started; part < parts; ++part)
        work(from(part), to(part), false);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

// The whole list is checked against the room before the first record is made. The keys are taken
// in list order; a long list's addresses and records are then made by several threads, each its
// own part of the list, and whatever a cancel left unmade cuts the list after the last record made
// in order.
void UrlImport::makeRecords(LinkList& list, ImportOutcome& outcome) {
    QList<QByteArray> addresses;
    {
        const QStringList links = list.sorted();
        list = LinkList();
        addresses.resize(links.size());
        QByteArray* address = addresses.data();
        const QString* link = links.constData();
        InParts(links.size(), [&](qsizetype from, qsizetype to, bool) {
            for (qsizetype i = from; i < to; ++i)
                address[i] = TrimSpacesAndControls(link[i]).toUtf8();
        });
    }
    for (const QByteArray& address : std::as_const(addresses)) {
        if (!room_.take(kUrlFixedLength + address.size())) {
            outcome.tooLarge = true;
            return;
        }
    }
    const qsizetype count = addresses.size();
    RecordKeySequence keys;
    QList<QByteArray> recordKeys;
    recordKeys.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        recordKeys.append(keys.next());
    const QByteArray stamp = NewTimeStamp();
    outcome.records.resize(count);
    QByteArray* records = outcome.records.data();
    QByteArray* addressOf = addresses.data();
    const QByteArray* keyOf = recordKeys.constData();
    InParts(count, [&](qsizetype from, qsizetype to, bool reports) {
        for (qsizetype i = from; i < to && !cancelled_.load(); ++i) {
            records[i] = BuildUrlRecord(std::exchange(addressOf[i], {}), keyOf[i], folderName_, stamp);
            if (reports && i % 1024 == 0)
                report(kScanShare +
                       int((kProgressMaximum - kScanShare) * (i - from) / std::max<qsizetype>(to - from, 1)));
        }
    });
    if (cancelled_.load()) {
        const auto unmade = std::find_if(outcome.records.cbegin(), outcome.records.cend(),
                                         [](const QByteArray& record) { return record.isEmpty(); });
        outcome.records.resize(unmade - outcome.records.cbegin());
    }
}

} // namespace lumora
