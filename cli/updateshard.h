#pragma once

#include "cli/clisession.h"
#include "workbench/shards/shard.h"
#include "workbench/store/coalescedsave.h"
#include "workbench/update/updaterun.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <optional>

namespace lumora::cli {

// What lumora update does differently as one shard of an update split over many runs
// (--shard K/N): it takes only the shard's rows, opens the project under the data folder's lock
// held shared (the other shards run beside it; kvt and every writing command are kept out), its
// workers' slots carry the shard's name, and the merged records go into the shard's result file
// (Projects/<folder>/Shards/K-of-N.dat) instead of urls.dat, which lumora merge folds them into.
// Without --shard every call leaves the run as a whole update.
class UpdateShard {
public:
    explicit UpdateShard(CliSession& session);

    bool active() const { return shard_.has_value(); }
    CliSession::ProjectAccess projectAccess() const;

    // Keeps, of the rows the run was to take, those of the shard, and makes the run take only
    // those. Then reads what an earlier run of the shard left in its file (not merged yet), so
    // that it is kept beside the new results. Returns the command's status.
    int chooseRows(QSet<qsizetype>& chosen, UpdateChoice& choice);
    // The shard's name in its workers' slots, and a log of its own for their messages.
    void configureWorkers(WorkerSlotOptions& options) const;

    // The record at this position of the URL list has a new result: saves it, into urls.dat for
    // a whole update, into the shard's file for a shard.
    void resultMerged(qsizetype record, CoalescedListSaver& saver);
    // The run is over: a shard's file is written once more, also when the shard had no rows, so
    // that the merge finds every shard that ran.
    void runEnded(CoalescedListSaver& saver);

    // Whether the run stamps the project and writes its review pages at its end: only a whole
    // update does; for a shard that is the merge's.
    bool endsTheProjectsUpdate() const { return !active(); }

private:
    CliSession& s_;
    std::optional<Shard> shard_;
    QString file_;
    UrlList records_;
    QHash<QByteArray, qsizetype> positionOfKey_; // in records_
    // Held while the shard runs, so that the same shard cannot run twice at once.
    std::unique_ptr<SingleInstance> running_;
};

} // namespace lumora::cli
