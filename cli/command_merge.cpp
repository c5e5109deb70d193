// lumora merge: the result files of an update's shards folded into the project's URL list.
#include "cli/commands.h"
#include "cli/jsonlines.h"
#include "common/timestamp.h"
#include "workbench/history/capturehistory.h"
#include "workbench/history/changespage.h"
#include "workbench/shards/shardfiles.h"
#include "workbench/shards/shardfold.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>

namespace lumora::cli {

namespace {

// The shards named in a message, at most this many, then how many more.
constexpr qsizetype kNamedShards = 20;

QString ShardNames(const QList<Shard>& shards) {
    QStringList names;
    for (qsizetype i = 0; i < shards.size() && i < kNamedShards; ++i)
        names.append(shards[i].name());
    QString text = names.join(u", ");
    if (shards.size() > kNamedShards)
        text += QStringLiteral(" and %1 more").arg(shards.size() - kNamedShards);
    return text;
}

QJsonArray ShardTexts(const QList<Shard>& shards) {
    QJsonArray texts;
    for (const Shard& shard : shards)
        texts.append(shard.text());
    return texts;
}

QJsonValue PathOrNull(const QString& path) {
    return path.isEmpty() ? QJsonValue() : QJsonValue(QDir::toNativeSeparators(path));
}

// One shard's line: "merged", "damaged" (what could be read was merged) or "missing".
void WriteShardLine(CliSession& s, const Shard& shard, const QString& state, const QString& file,
                    const QString& damagedCopy, const ShardFold& fold) {
    QJsonObject line;
    line.insert(QStringLiteral("type"), QStringLiteral("shard"));
    line.insert(QStringLiteral("command"), QStringLiteral("merge"));
    line.insert(QStringLiteral("project"), QString::fromLatin1(s.projectFolderName()));
    line.insert(QStringLiteral("shard"), shard.text());
    line.insert(QStringLiteral("state"), state);
    line.insert(QStringLiteral("file"), PathOrNull(file));
    line.insert(QStringLiteral("damagedCopy"), PathOrNull(damagedCopy));
    line.insert(QStringLiteral("records"), fold.records);
    line.insert(QStringLiteral("taken"), fold.taken);
    line.insert(QStringLiteral("older"), fold.older);
    line.insert(QStringLiteral("dropped"), fold.dropped);
    s.streams().writeJson(line);
}

// Why results were left out, as a sentence; empty when none were.
QString SkippedWhy(const ShardFold& fold) {
    QStringList parts;
    if (fold.older > 0)
        parts.append(QStringLiteral("updated later in the project: %1").arg(fold.older));
    if (fold.dropped > 0)
        parts.append(QStringLiteral("no longer in the project: %1").arg(fold.dropped));
    return parts.join(QStringLiteral(", "));
}

// The "summary" line: the shape of every command's summary (total: the results in the shard files,
// done: those taken, skipped: those left out), then the shards merged, missing and damaged.
void WriteMergeSummary(CliSession& s, const ShardFold& total, double seconds, qsizetype shards,
                       const QList<Shard>& missing, const QList<Shard>& damaged, qsizetype changed) {
    SummaryCounts counts;
    counts.changed = changed;
    counts.total = total.records;
    counts.done = total.taken;
    counts.failed = 0;
    counts.skipped = total.older + total.dropped;
    counts.skippedWhy = SkippedWhy(total);
    counts.urls = s.urls().size();
    counts.seconds = seconds;
    QJsonObject summary = SummaryLine(QStringLiteral("merge"), s.projectFolderName(), counts);
    summary.insert(QStringLiteral("shards"), shards);
    summary.insert(QStringLiteral("missing"), ShardTexts(missing));
    summary.insert(QStringLiteral("damaged"), ShardTexts(damaged));
    s.streams().writeJson(summary);
}

// What the shards' runs changed, as the record of one update and its changes.html; the shards'
// records go once the project's is written. False when something could not be written.
bool MergeShardChanges(CliSession& s, const QList<ShardResultFile>& files, qsizetype& changed) {
    const QString folder = s.projectFolder();
    QList<UpdateChanges> parts;
    QStringList records;
    for (const ShardResultFile& file : files) {
        const QString path = ShardChangesPath(folder, file.shard);
        if (!QFile::exists(path))
            continue;
        QString renamedTo;
        parts.append(ReadUpdateChangesFile(path, &renamedTo));
        if (!renamedTo.isEmpty())
            s.error(QStringLiteral("the record of shard %1's changes was damaged; it was renamed %2")
                        .arg(file.shard.text(), QDir::toNativeSeparators(renamedTo)));
        else
            records.append(path);
    }
    const bool on = s.settings().historyCaptures > 0;
    const UpdateChanges joined = JoinUpdateChanges(parts);
    changed = joined.changed.size();
    const UpdateHistoryEnd end = EndUpdateHistory(folder, joined, on, qint64(s.settings().historyMiB) << 20);
    for (const QString& problem : end.limitProblems)
        s.error(problem);
    if (!end.recordWritten && on)
        s.error(QStringLiteral("the record of this update's changes could not be written in %1")
                    .arg(QDir::toNativeSeparators(HistoryRoot(folder))));
    if (!end.recordWritten && !on)
        s.error(QStringLiteral("the record of an earlier update's changes could not be removed: %1")
                    .arg(QDir::toNativeSeparators(UpdateChangesPath(folder))));
    if (!end.pageWritten)
        s.error(QStringLiteral("unable to write %1").arg(QDir::toNativeSeparators(ChangesPagePath(folder))));
    const bool written = !end.failed();
    if (written) {
        for (const QString& path : std::as_const(records))
            QFile::remove(path);
    }
    return written;
}

} // namespace

int RunMerge(CliSession& s) {
    QElapsedTimer elapsed;
    elapsed.start();
    // The shards hold the data folder's lock shared while they run: merging waits until none does.
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::Write); status != kExitOk)
        return status;
    const bool json = s.options().json;
    const QList<ShardResultFile> files = FindShardFiles(s.projectFolder());
    const QList<Shard> missing = MissingShards(files, s.options().shardCount);

    UrlList& urls = s.urls();
    const QHash<QByteArray, qsizetype> positions = UrlPositionsByKey(urls);
    ShardFold total;
    QList<Shard> damaged;
    QStringList mergedFiles;
    for (const ShardResultFile& file : files) {
        UrlList records;
        const ListOpening opening = OpenList(file.path, records, s.gate());
        const ShardFold fold = FoldShardRecords(urls, positions, records);
        total += fold;
        if (opening.damaged()) {
            damaged.append(file.shard);
            s.error(DamagedListText(file.path, opening).trimmed());
        }
        // A damaged file that could not be renamed aside stays where it is.
        if (!opening.damaged() || !opening.damagedCopy.isEmpty())
            mergedFiles.append(file.path);
        if (json)
            WriteShardLine(s, file.shard,
                           opening.damaged() ? QStringLiteral("damaged") : QStringLiteral("merged"),
                           file.path, opening.damagedCopy, fold);
    }
    for (const Shard& shard : missing) {
        if (json)
            WriteShardLine(s, shard, QStringLiteral("missing"), {}, {}, {});
    }
    if (missing.size() == 1)
        s.error(QStringLiteral("no result file from shard %1 in %2: its URLs keep what they had")
                    .arg(ShardNames(missing), QDir::toNativeSeparators(ShardFolder(s.projectFolder()))));
    else if (!missing.isEmpty())
        s.error(QStringLiteral("no result files from shards %1 in %2: their URLs keep what they had")
                    .arg(ShardNames(missing), QDir::toNativeSeparators(ShardFolder(s.projectFolder()))));

    bool written = true;
    qsizetype changedUrls = 0;
    if (!files.isEmpty()) {
        // The results are in urls.dat before any shard file goes: a merge that ends early is
        // simply run again (a result already taken changes nothing the second time).
        if (total.changed > 0 && !s.saveUrls())
            return kExitFailed;
        written = MergeShardChanges(s, files, changedUrls);
        for (const QString& path : std::as_const(mergedFiles)) {
            if (!QFile::remove(path)) {
                s.error(QStringLiteral("unable to remove the merged file %1")
                            .arg(QDir::toNativeSeparators(path)));
                written = false;
            }
        }
        RemoveShardLocks(s.projectFolder());
        QDir().rmdir(ShardFolder(s.projectFolder())); // only when nothing else is left in it
        // The end steps of the split update, as a whole update ends.
        WriteProjectField(s.catalogue(), s.projectPosition(), NewTimeStamp(), ProjectField::Updated);
        written = s.saveCatalogue() && written;
        s.sortRows();
        written = s.writeReviews() && written;
    }

    const QString skippedWhy = SkippedWhy(total);
    if (json) {
        WriteMergeSummary(s, total, double(elapsed.elapsed()) / 1000.0, files.size(), missing, damaged,
                          changedUrls);
    } else if (files.isEmpty()) {
        s.streams().writeText(
            QStringLiteral("merge: no shard results to merge into \"%1\"\n").arg(s.projectTitle()));
    } else {
        s.streams().writeText(
            QStringLiteral("merge: %1 shard file%2, %3 of %4 results taken into \"%5\"%6%7\n")
                .arg(files.size())
                .arg(files.size() == 1 ? QString() : QStringLiteral("s"))
                .arg(total.taken)
                .arg(total.records)
                .arg(s.projectTitle(), skippedWhy.isEmpty() ? QString() : QStringLiteral("; left out: "),
                     skippedWhy));
    }
    return written && missing.isEmpty() && damaged.isEmpty() ? kExitOk : kExitFailed;
}

} // namespace lumora::cli
