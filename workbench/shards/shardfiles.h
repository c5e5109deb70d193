#pragma once

#include "workbench/shards/shard.h"

#include <QList>
#include <QString>

namespace lumora {

// One shard's result file in a project's Shards folder.
struct ShardResultFile {
    Shard shard;
    QString path;
};

// The result files in the project's Shards folder ("K-of-N.dat"), ordered by count, then index.
// Nothing else there counts: damaged copies kept aside, the temporary files of a save.
QList<ShardResultFile> FindShardFiles(const QString& projectFolder);

// The shards that have no result file. With expectedCount above 0, the shards 0 to
// expectedCount-1 of that count; otherwise those of every count the files name.
QList<Shard> MissingShards(const QList<ShardResultFile>& files, int expectedCount = 0);

// Removes the lock files the shards leave in the Shards folder ("K-of-N.lock"): only while no shard
// can run, under the data folder's lock held alone.
void RemoveShardLocks(const QString& projectFolder);

} // namespace lumora
