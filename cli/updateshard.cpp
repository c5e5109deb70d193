#include "cli/updateshard.h"

#include "common/fixedtext.h"
#include "common/timestamp.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"

#include <QDir>
#include <QFileInfo>

namespace lumora::cli {

UpdateShard::UpdateShard(CliSession& session) : s_(session), shard_(session.options().shard) {
}

CliSession::ProjectAccess UpdateShard::projectAccess() const {
    // A shard reads the records and writes only its own result file and its own rows' files.
    return active() ? CliSession::ProjectAccess::ReadShared : CliSession::ProjectAccess::Write;
}

int UpdateShard::chooseRows(QSet<qsizetype>& chosen, UpdateChoice& choice) {
    if (!active())
        return kExitOk;
    const QString folder = QDir::toNativeSeparators(s_.projectFolder());
    if (!QFileInfo(s_.projectFolder()).isDir()) {
        s_.error(
            QStringLiteral("the folder of project \"%1\" is missing: %2").arg(s_.projectTitle(), folder));
        return kExitFailed;
    }
    const bool everyRow = !choice.updateSelected;
    QSet<qsizetype> ofShard;
    for (qsizetype row = shard_->index; row < s_.rows().size(); row += shard_->count) {
        if (everyRow || chosen.contains(row))
            ofShard.insert(row);
    }
    chosen = std::move(ofShard);
    choice.updateSelected = true;
    choice.startFromSelected = false;

    file_ = ShardFilePath(s_.projectFolder(), *shard_);
    const QString shardFolder = ShardFolder(s_.projectFolder());
    if (!QFileInfo(shardFolder).isDir() && !QDir().mkpath(shardFolder)) {
        s_.error(QStringLiteral("unable to create the folder %1").arg(QDir::toNativeSeparators(shardFolder)));
        return kExitFailed;
    }
    running_ = std::make_unique<SingleInstance>(ShardLockPath(s_.projectFolder(), *shard_));
    if (!running_->acquired()) {
        if (running_->heldElsewhere()) {
            s_.error(QStringLiteral("shard %1 of \"%2\" is running already")
                         .arg(shard_->text(), s_.projectTitle()));
            return kExitLocked;
        }
        s_.error(QStringLiteral("unable to lock shard %1: %2").arg(shard_->text(), running_->error()));
        return kExitFailed;
    }
    // An earlier run of this shard that was not merged yet: its results stay beside the new ones.
    if (QFileInfo::exists(file_) && !LoadList(file_, records_)) {
        const ListOpening opening = OpenList(file_, records_, s_.gate());
        s_.warning(DamagedListText(file_, opening).trimmed());
        if (opening.damagedCopy.isEmpty())
            return kExitFailed;
    }
    for (qsizetype i = records_.size() - 1; i >= 0; --i)
        positionOfKey_.insert(UrlRecordKey(records_[i]), i);
    return kExitOk;
}

void UpdateShard::configureWorkers(WorkerSlotOptions& options) const {
    if (!active())
        return;
    options.shardName = shard_->name();
    // The shards may run on several hosts that share the data folder: a log each.
    options.errorLog = s_.paths().tmpFolder() + QStringLiteral("/qzupdate-%1.log").arg(shard_->name());
}

void UpdateShard::resultMerged(qsizetype record, CoalescedListSaver& saver) {
    UrlList& urls = s_.urls();
    if (!active()) {
        saver.request(s_.urlsFile(), urls);
        return;
    }
    // The merge takes a shard's result when it is not older than the project's record. A worker
    // that ended without a word, or ran out of time, leaves the update time blank: the time of the
    // attempt stands for it, so that the failure is merged as a whole update would record it.
    if (TrimValue(ReadUrlField(urls[record], UrlField::Updated)).isEmpty())
        WriteUrlField(urls, record, NewTimeStamp(), UrlField::Updated);
    const QByteArray key = UrlRecordKey(urls[record]);
    if (const auto found = positionOfKey_.constFind(key); found != positionOfKey_.constEnd()) {
        records_[*found] = urls[record];
    } else {
        positionOfKey_.insert(key, records_.size());
        records_.append(urls[record]);
    }
    saver.request(file_, records_);
}

void UpdateShard::runEnded(CoalescedListSaver& saver) {
    if (active())
        saver.request(file_, records_);
}

} // namespace lumora::cli
