/*
 * Brings the results of a shard's run back into the project's URL list. The caller builds the key
 * index once with UrlPositionsByKey and passes it to FoldShardRecords for each shard; the fold
 * rewrites fields in place and moves no row, so the index stays valid between shards. The counts
 * of several folds add up with operator+=.
 */
#include "workbench/shards/shardfold.h"

#include "common/fixedtext.h"
#include "common/timestamp.h"
#include "workbench/store/records.h"

namespace lumora {

namespace {

// The fields an update writes into a record (see MergeResultIntoRecord).
constexpr UrlField kResultFields[] = {UrlField::Updated,   UrlField::Captured, UrlField::HttpStatus,
                                      UrlField::PageTitle, UrlField::Keywords, UrlField::PageDescription,
                                      UrlField::HeaderInfo};

// The flags field is shared: only the outcome digit comes from the shard, and the project's other
// flags are kept.
void TakeResults(UrlList& urls, qsizetype position, const QByteArray& shardRecord) {
    WriteUrlField(urls, position,
                  WithUrlFlag(ReadUrlField(urls[position], UrlField::Flags), UrlFlag::OutcomeDigit,
                              ReadUrlFlag(shardRecord, UrlFlag::OutcomeDigit)),
                  UrlField::Flags);
    for (UrlField field : kResultFields)
        WriteUrlField(urls, position, ReadUrlField(shardRecord, field), field);
}

} // namespace

ShardFold& ShardFold::operator+=(const ShardFold& other) {
    records += other.records;
    taken += other.taken;
    changed += other.changed;
    older += other.older;
    dropped += other.dropped;
    return *this;
}

QHash<QByteArray, qsizetype> UrlPositionsByKey(const UrlList& urls) {
    QHash<QByteArray, qsizetype> positions;
    positions.reserve(urls.size());
    // Goes backwards so that the first of several records with one key is written last and wins:
    // with the same key at 2 and 5, 5 is stored and then replaced by 2.
    for (qsizetype i = urls.size() - 1; i >= 0; --i) {
        if (QByteArray key = UrlRecordKey(urls[i]); !key.isEmpty())
            positions[key] = i;
    }
    return positions;
}

bool ShardRecordIsNewer(const QByteArray& shardRecord, const QByteArray& projectRecord) {
    return TimeStampSortKey(TrimValue(ReadUrlField(shardRecord, UrlField::Updated))) >=
           TimeStampSortKey(TrimValue(ReadUrlField(projectRecord, UrlField::Updated)));
}

// Each shard record ends up as taken, older or dropped, so these three add up to records. A record
// without a key is dropped, as the index holds no empty key.
ShardFold FoldShardRecords(UrlList& urls, const QHash<QByteArray, qsizetype>& positionOfKey,
                           const UrlList& shardRecords) {
    ShardFold fold;
    fold.records = shardRecords.size();
    for (const QByteArray& record : shardRecords) {
        const auto found = positionOfKey.constFind(UrlRecordKey(record));
        if (found == positionOfKey.constEnd() || *found < 0 || *found >= urls.size()) {
            ++fold.dropped;
            continue;
        }
        if (!ShardRecordIsNewer(record, urls[*found])) {
            ++fold.older;
            continue;
        }
        // Kept to tell a real change from results equal to those already there.
        const QByteArray before = urls[*found];
        TakeResults(urls, *found, record);
        ++fold.taken;
        if (urls[*found] != before)
            ++fold.changed;
    }
    return fold;
}

} // namespace lumora
