// lumora changes: the URLs whose page changed in the last update, or since a time.
#include "cli/commands.h"
#include "cli/historyurl.h"
#include "cli/jsonlines.h"
#include "common/fixedtext.h"
#include "workbench/history/updatechanges.h"
#include "workbench/shards/shardfold.h"
#include "workbench/store/records.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <algorithm>
#include <utility>

namespace lumora::cli {

namespace {

// The stamps are text with the month first, so they do not sort by time as they stand: "12/31/2023
// 10:00:00" would come after "01/02/2024 10:00:00". Parsed, they compare correctly. Text in
// another layout gives an invalid time.
QDateTime StampTime(const QByteArray& stamp) {
    return QDateTime::fromString(QString::fromLatin1(stamp), u"MM/dd/yyyy HH:mm:ss");
}

// Every change captured at or after `since`, from the URLs' history indexes: each kept capture
// knows the capture that replaced it and the change to it.
// A damaged index is renamed aside as it is read, and told.
QList<ChangedUrl> ChangesSince(CliSession& s, const QDateTime& since) {
    // Each change with its capture time, read once.
    QList<std::pair<QDateTime, ChangedUrl>> timed;
    const QString root = HistoryRoot(s.projectFolder());
    // Each folder name under the history root is taken as a URL's key. A root that does not exist
    // yields no names, so a project without history simply has no changes.
    for (const QString& key : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        HistoryIndex index;
        QString renamed;
        const IndexRead read = ReadHistoryIndex(root + u'/' + key, index, &renamed);
        if (read == IndexRead::Damaged)
            s.warning(QStringLiteral("the history index of %1 was damaged; it was renamed to %2")
                          .arg(key, renamed));
        // A damaged index has been told above and still ends here. It adds no changes, and the
        // loop goes on with the next URL.
        if (read != IndexRead::Read)
            continue;
        for (const KeptCapture& kept : std::as_const(index.captures)) {
            // A change is dated by the capture that revealed it, not by the older one that was
            // kept. A page kept in January and replaced on March 5 is listed for a `since` of
            // March 1. The bound is inclusive.
            const QDateTime captured = StampTime(kept.replacedBy);
            if (captured >= since)
                timed.append({captured, ChangedUrl{key.toLatin1(), kept.replacedBy, kept.change}});
        }
    }
    // The folders are read key by key, so the changes of different URLs are not yet in order of
    // time. Equal times keep the order in which they were read.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<ChangedUrl> changes;
    changes.reserve(timed.size());
    for (auto& [captured, change] : timed)
        changes.append(std::move(change));
    return changes;
}

} // namespace

// Takes the changes from one of two sources, then joins them to the URL list by key. Lines come
// out in the order of the source.
int RunChanges(CliSession& s) {
    // Comes first because the project folder and the URL list used below are set by it.
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::Read); status != kExitOk)
        return status;
    QList<ChangedUrl> changes;
    if (!s.options().since.isEmpty()) {
        changes = ChangesSince(s, QDateTime::fromString(s.options().since, Qt::ISODate));
    } else {
        QString renamed;
        changes = ReadUpdateChanges(s.projectFolder(), &renamed).changed;
        if (!renamed.isEmpty())
            s.warning(
                QStringLiteral("the record of the last update's changes was damaged; it was renamed to %1")
                    .arg(renamed));
    }
    // Built once, so that each change finds its record without a search through the whole list.
    const QHash<QByteArray, qsizetype> positions = UrlPositionsByKey(s.urls());
    for (const ChangedUrl& changed : std::as_const(changes)) {
        // A URL deleted since has taken its history with it.
        const qsizetype position = positions.value(changed.key, -1);
        if (position < 0)
            continue;
        const QByteArray& record = s.urls()[position];
        const QString url = QString::fromUtf8(TrimValue(ReadUrlField(record, UrlField::Url)));
        if (s.options().json) {
            QJsonObject line{{QStringLiteral("type"), QStringLiteral("change")},
                             {QStringLiteral("command"), QStringLiteral("changes")},
                             {QStringLiteral("project"), QString::fromLatin1(s.projectFolderName())},
                             {QStringLiteral("key"), QString::fromLatin1(changed.key)},
                             {QStringLiteral("url"), url},
                             {QStringLiteral("title"),
                              QString::fromUtf8(TrimValue(ReadUrlField(record, UrlField::PageTitle)))},
                             {QStringLiteral("captured"), JsonTime(changed.captured)}};
            InsertChange(line, changed.change);
            s.streams().writeJson(line);
            continue;
        }
        // The image change is held as a fraction and shown as a percentage: 0.125 becomes 12.50.
        s.streams().writeText(
            QStringLiteral("%1\t%2\t%3\t+%4\t-%5\t%6%\n")
                .arg(QString::fromLatin1(changed.key), url, IsoTimeOfStamp(changed.captured))
                .arg(changed.change.textAdded)
                .arg(changed.change.textRemoved)
                .arg(changed.change.imageChange * 100.0, 0, 'f', 2));
    }
    // Finding no changes is a success too: nothing is printed and the status is the same.
    return kExitOk;
}

} // namespace lumora::cli
