// lumora remove: URLs and their files out of a project, as the window's Delete Selected URLs
// takes them.
#include "cli/commands.h"
#include "cli/inputlines.h"
#include "cli/jsonlines.h"
#include "common/fixedtext.h"
#include "common/recordkey.h"
#include "common/urltext.h"
#include "workbench/review/reviewpages.h"
#include "workbench/store/records.h"
#include "workbench/urls/urlfiles.h"
#include "workbench/urls/urlrecordedit.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

namespace lumora::cli {

namespace {

// The keys the items name, each once, in the order given: an item is a URL's key or its address.
// Items that name no URL of the project make the status 2, having been said.
int KeysOfItems(CliSession& s, const QList<QPair<QByteArray, QString>>& items, QList<QByteArray>& keys) {
    QSet<QByteArray> known;
    QHash<QByteArray, QByteArray> keyOfAddress;
    for (const QByteArray& record : s.urls()) {
        const QByteArray key = TrimValue(ReadUrlField(record, UrlField::Key));
        known.insert(key);
        keyOfAddress.insert(TrimValue(ReadUrlField(record, UrlField::Url)), key); // the last of twins
    }
    QSet<QByteArray> taken;
    qsizetype unknown = 0;
    for (const auto& [item, where] : items) {
        QByteArray key;
        if (IsRecordKey(item) && known.contains(item))
            key = item;
        else
            key = keyOfAddress.value(item);
        if (key.isEmpty()) {
            if (++unknown <= 10)
                s.error(QStringLiteral("%1: no URL of \"%2\" has the key or address %3")
                            .arg(where, s.projectTitle(), QString::fromUtf8(item.left(200))));
            continue;
        }
        if (!taken.contains(key)) {
            taken.insert(key);
            keys.append(key);
        }
    }
    if (unknown == 0)
        return kExitOk;
    s.error(QStringLiteral("%1 of the URLs given %2 not in the project; nothing was removed")
                .arg(unknown)
                .arg(unknown == 1 ? QStringLiteral("is") : QStringLiteral("are")));
    return kExitUsage;
}

} // namespace

int RunRemove(CliSession& s) {
    QElapsedTimer took;
    took.start();
    // Read whole before the lock is taken, as add reads its addresses.
    QList<QPair<QByteArray, QString>> items;
    InputLines source(s.options().arguments, 1, s.streams().in);
    QByteArray line;
    QString where;
    while (source.next(line, where)) {
        const QByteArray item = TrimSpacesAndControls(QString::fromUtf8(line)).toString().toUtf8();
        if (!item.isEmpty())
            items.append({item, where});
    }
    if (!source.readError().isEmpty()) {
        s.error(QStringLiteral("unable to read stdin: %1; nothing was removed").arg(source.readError()));
        return kExitUsage;
    }
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::Write); status != kExitOk)
        return status;
    QList<QByteArray> keys;
    if (const int status = KeysOfItems(s, items, keys); status != kExitOk)
        return status;
    const QHash<QByteArray, QByteArray> removed = TakeFirstRecordsWithKeys(s.urls(), keys);
    // The files go once the list is saved without their URLs: a save that fails leaves both.
    if (!removed.isEmpty() && !s.saveUrls())
        return kExitFailed;
    for (const QByteArray& key : keys)
        DeleteUrlFiles(s.projectFolder(), key);
    if (s.urls().isEmpty())
        RemoveReviewPages(s.projectFolder());

    CliStreams& streams = s.streams();
    if (s.options().json) {
        for (const QByteArray& key : keys) {
            if (removed.contains(key))
                streams.writeJson(UrlLine(s.options().command, s.projectFolderName(), removed.value(key)));
        }
        SummaryCounts counts;
        counts.total = items.size();
        counts.done = removed.size();
        counts.skipped = items.size() - removed.size();
        counts.urls = s.urls().size();
        counts.seconds = double(took.elapsed()) / 1000.0;
        streams.writeJson(SummaryLine(s.options().command, s.projectFolderName(), counts));
    } else {
        streams.writeText(QStringLiteral("remove: %1 URLs removed from \"%2\", %3 left\n")
                              .arg(removed.size())
                              .arg(s.projectTitle())
                              .arg(s.urls().size()));
    }
    return kExitOk;
}

} // namespace lumora::cli
