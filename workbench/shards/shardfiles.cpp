/*
 * Works out the state of a project's Shards folder from file names alone; no file is opened.
 * FindShardFiles gives the list that MissingShards compares with the full set of shards.
 */
#include "workbench/shards/shardfiles.h"

#include <QDir>
#include <QSet>
#include <algorithm>

namespace lumora {

QList<ShardResultFile> FindShardFiles(const QString& projectFolder) {
    QList<ShardResultFile> files;
    const QDir folder(ShardFolder(projectFolder));
    for (const QString& name : folder.entryList({QStringLiteral("*.dat")}, QDir::Files)) {
        if (const std::optional<Shard> shard = ShardOfFileName(name))
            files.append({*shard, folder.filePath(name)});
    }
    // Compares numbers, because by name "10-of-12" would come before "2-of-12".
    std::sort(files.begin(), files.end(), [](const ShardResultFile& a, const ShardResultFile& b) {
        return a.shard.count != b.shard.count ? a.shard.count < b.shard.count : a.shard.index < b.shard.index;
    });
    return files;
}

// Without an expected count, files 0-of-2 and 1-of-3 give 1-of-2, 0-of-3 and 2-of-3 as missing,
// and no files give an empty list.
QList<Shard> MissingShards(const QList<ShardResultFile>& files, int expectedCount) {
    QSet<int> counts;
    QSet<QString> present;
    for (const ShardResultFile& file : files) {
        counts.insert(file.shard.count);
        present.insert(file.shard.name());
    }
    // Files of other counts may stay in present: their names carry their own count and match
    // nothing asked for.
    if (expectedCount > 0)
        counts = {expectedCount};
    QList<int> ordered(counts.begin(), counts.end());
    std::sort(ordered.begin(), ordered.end());
    QList<Shard> missing;
    for (int count : ordered) {
        for (int index = 0; index < count; ++index) {
            if (!present.contains(Shard{index, count}.name()))
                missing.append(Shard{index, count});
        }
    }
    return missing;
}

void RemoveShardLocks(const QString& projectFolder) {
    QDir folder(ShardFolder(projectFolder));
    for (const QString& name : folder.entryList({QStringLiteral("*.lock")}, QDir::Files)) {
        // The five characters cut off are ".lock"; a lock file with any other kind of name stays.
        if (ShardOfName(QStringView(name).chopped(5)))
            folder.remove(name);
    }
}

} // namespace lumora
