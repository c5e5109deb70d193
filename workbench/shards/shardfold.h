#pragma once

#include "workbench/store/recordlist.h"

#include <QByteArray>
#include <QHash>

namespace lumora {

// What folding one shard's records into the project's URL list did.
struct ShardFold {
    qsizetype records = 0; // in the shard's file
    qsizetype taken = 0;   // gave the project's record of their key their results
    qsizetype changed = 0; // of those, records that are now different
    qsizetype older = 0;   // the project's record was updated later: it stays as it is
    qsizetype dropped = 0; // their URL is no longer in the project

    ShardFold& operator+=(const ShardFold& other);
};

// The position of every record of the list by its trimmed key; of two records with one key, the
// first. Records without a key are left out.
QHash<QByteArray, qsizetype> UrlPositionsByKey(const UrlList& urls);

// Whether a shard's record replaces the project's: its update time is not older. Time stamps have
// whole seconds, so a capture in the same second as the project's record counts as the later one
// (folding the same record twice changes nothing); a blank time is older than every real one.
bool ShardRecordIsNewer(const QByteArray& shardRecord, const QByteArray& projectRecord);

// Folds a shard's records into the project's URL list by key. A record that is newer than the
// project's record of the same key (ShardRecordIsNewer) gives it what an update writes: the
// outcome flag, the update and capture times, the HTTP status, title, keywords, description and
// header values; the project's address, key, folder and creation time stay. Records whose key the
// project no longer holds are dropped.
ShardFold FoldShardRecords(UrlList& urls, const QHash<QByteArray, qsizetype>& positionOfKey,
                           const UrlList& shardRecords);

} // namespace lumora
