// lumora update: the update run of the workbench over a project's URLs, under an event loop, with
// the same workers, merge, saves and end steps.
#include "cli/commands.h"
#include "cli/runreport.h"
#include "cli/updateshard.h"
#include "common/fixedtext.h"
#include "common/terminationsignals.h"
#include "common/timestamp.h"
#include "workbench/store/coalescedsave.h"
#include "workbench/store/records.h"
#include "workbench/update/resultmerge.h"
#include "workbench/update/updatecommand.h"
#include "workbench/update/updaterun.h"

#include <QEventLoop>
#include <QSet>

namespace lumora::cli {

namespace {

// The rows a run with --failed-only, --not-ok or --selected takes; every row otherwise. Keys that
// name no URL of the project are bad input.
int ChooseRows(CliSession& s, QSet<qsizetype>& chosen, UpdateChoice& choice) {
    const CliOptions& o = s.options();
    const UrlRows& rows = s.rows();
    const UrlList& urls = s.urls();
    choice.updateSelected = o.failedOnly || o.notOk || !o.selected.isEmpty();
    if (o.notOk) {
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (!UpdateEndedOk(urls[rows.recordIndex(row)]))
                chosen.insert(row);
        }
        return kExitOk;
    }
    if (o.failedOnly) {
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (rows.state(row, urls) == UrlState::Failed)
                chosen.insert(row);
        }
        return kExitOk;
    }
    QSet<QByteArray> keys;
    for (const QString& key : o.selected)
        keys.insert(key.trimmed().toLatin1());
    for (qsizetype row = 0; row < rows.size() && !keys.isEmpty(); ++row) {
        if (keys.remove(rows.key(row, urls)))
            chosen.insert(row);
    }
    if (!keys.isEmpty()) {
        QStringList unknown;
        for (const QByteArray& key : std::as_const(keys))
            unknown.append(QString::fromLatin1(key));
        unknown.sort();
        s.error(QStringLiteral("no URL of \"%1\" has the key %2").arg(s.projectTitle(), unknown.join(u", ")));
        return kExitUsage;
    }
    return kExitOk;
}

} // namespace

int RunUpdate(CliSession& s) {
    UpdateShard shard(s);
    if (const int status = s.openNamedProject(shard.projectAccess()); status != kExitOk)
        return status;
    QSet<qsizetype> chosen;
    UpdateChoice choice;
    if (const int status = ChooseRows(s, chosen, choice); status != kExitOk)
        return status;
    if (const int status = shard.chooseRows(chosen, choice); status != kExitOk)
        return status;

    UrlRows& rows = s.rows();
    UrlList& urls = s.urls();
    const Settings& settings = s.settings();
    const int threads = s.options().threads > 0 ? s.options().threads : settings.threadCount;
    CoalescedListSaver saver(s.gate());
    bool saveFailed = false;
    QObject::connect(&saver, &CoalescedListSaver::saved,
                     [&](const QString& path, bool ok, const QString& error) {
                         if (!ok) {
                             saveFailed = true;
                             s.error(QStringLiteral("unable to save %1: %2").arg(path, error));
                         }
                     });

    RunReport* report = nullptr;
    UpdateRunHost host;
    host.rowCount = [&] {
        return rows.size();
    };
    host.isSelected = [&](qsizetype row) {
        return chosen.contains(row);
    };
    host.commandFor = [&](qsizetype row) {
        return UpdateCommandFor(s.projectFolder(), rows.row(row, urls), settings);
    };
    host.handedOver = [&](qsizetype row) {
        rows.setActivityMark(row, '1');
    };
    host.merge = [&](qsizetype row, const QByteArray& block) {
        if (row < 0 || row >= rows.size())
            return;
        const qsizetype record = rows.recordIndex(row);
        const MergedResult merged = MergeResultIntoRecord(urls, record, block);
        rows.setActivityMark(row, '0');
        shard.resultMerged(record, saver);
        QJsonObject fields;
        fields.insert(QStringLiteral("url"),
                      QString::fromUtf8(TrimValue(ReadUrlField(urls[record], UrlField::Url))));
        fields.insert(QStringLiteral("key"),
                      QString::fromLatin1(TrimValue(ReadUrlField(urls[record], UrlField::Key))));
        fields.insert(QStringLiteral("status"), QString::fromLatin1(TrimValue(merged.httpText)));
        fields.insert(QStringLiteral("result"), QString::fromLatin1(merged.statusText));
        fields.insert(QStringLiteral("title"),
                      QString::fromUtf8(TrimValue(ReadUrlField(urls[record], UrlField::PageTitle))));
        report->urlDone(fields, merged.failed);
    };
    host.threadCount = [threads] {
        return threads;
    };

    RunReport progress(s.streams(), s.options().json, QStringLiteral("update"),
                       UpdateRun::CountRows(host, choice));
    report = &progress;
    WorkerSlotOptions options;
    options.programFolder = s.paths().programFolder;
    options.dataFolder = s.paths().dataFolder;
    // A run at night may meet a machine busy with other work, where ten engines take long to
    // start: a worker is given longer to be found and to take its command than in the window,
    // before its URL counts as failed.
    options.searchLimitMs = 30000;
    options.answerLimitMs = 30000;
    // The engine's messages would break the progress line and fill the logs of nightly runs.
    options.errorLog = s.paths().tmpFolder() + QStringLiteral("/qzupdate.log");
    shard.configureWorkers(options);
    UpdateRun run(options);
    QEventLoop loop;
    UpdateRun::End end = UpdateRun::End::Finished;
    QObject::connect(&run, &UpdateRun::finished, &loop, [&](UpdateRun::End how) {
        end = how;
        loop.quit();
    });
    // SIGINT and SIGTERM stop the run as the Stop button does: no more hand-overs, busy workers
    // told to quit, their results taken as they stand.
    TerminationSignals signals;
    bool stopRequested = false;
    QObject::connect(&signals, &TerminationSignals::terminationRequested, &run, [&] {
        if (!stopRequested)
            s.error(QStringLiteral("stopping: the busy workers are told to quit"));
        stopRequested = true;
        run.stop();
    });
    // As in the window: a run whose result blocks cannot be made changes nothing.
    if (run.start(std::move(host), choice) != UpdateRun::Start::Started) {
        s.error(
            QStringLiteral("the result blocks of the workers cannot be created: %1").arg(run.blockError()));
        return kExitFailed;
    }
    progress.showProgress(true);
    loop.exec();
    shard.runEnded(saver);
    saver.finish();

    // The end steps of a run, stopped or not: the project's update time, then the review pages.
    bool catalogueSaved = true;
    bool reviewsWritten = true;
    if (shard.endsTheProjectsUpdate()) {
        WriteProjectField(s.catalogue(), s.projectPosition(), NewTimeStamp(), ProjectField::Updated);
        catalogueSaved = s.saveCatalogue();
        reviewsWritten = s.writeReviews();
    }

    const bool stopped = end == UpdateRun::End::Stopped;
    progress.finish(stopped);
    const bool allWell =
        !saveFailed && catalogueSaved && reviewsWritten && !stopped && progress.failed() == 0;
    return allWell ? kExitOk : kExitFailed;
}

} // namespace lumora::cli
