// lumora update: the update run of the workbench over a project's URLs, under an event loop, with
// the same workers, merge, saves and end steps.
#include "cli/commands.h"
#include "cli/runreport.h"
#include "cli/runstop.h"
#include "cli/updateshard.h"
#include "common/fixedtext.h"
#include "common/timestamp.h"
#include "workbench/history/capturehistory.h"
#include "workbench/history/image/screenshotchange.h"
#include "workbench/store/coalescedsave.h"
#include "workbench/store/records.h"
#include "workbench/update/resultmerge.h"
#include "workbench/update/updatecommand.h"
#include "workbench/update/updaterun.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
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

// The URLs' earlier captures are kept beside the run; its comparisons end after the last merge.
std::unique_ptr<CaptureHistory> KeepHistory(CliSession& s, UpdateRunHost& host) {
    const Settings& settings = s.settings();
    auto history = std::make_unique<CaptureHistory>(
        s.projectFolder(), HistoryLimits{settings.historyCaptures, qint64(settings.historyMiB) << 20},
        MeasureScreenshotChange);
    QObject::connect(history.get(), &CaptureHistory::problem, [&s](const QString& text) { s.error(text); });
    if (const std::optional<Shard>& shard = s.options().shard)
        history->setShardRecord(ShardChangesPath(s.projectFolder(), *shard));
    AttachHistory(host, *history, [&s](qsizetype row) { return s.urls()[s.rows().recordIndex(row)]; });
    return history;
}

void SettleHistory(CaptureHistory& history) {
    history.finish();
    if (history.settledNow())
        return;
    QEventLoop loop;
    QObject::connect(&history, &CaptureHistory::settled, &loop, &QEventLoop::quit);
    loop.exec();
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
    qsizetype handedOver = 0;
    UpdateRunHost host;
    host.rowCount = [&] {
        return rows.size();
    };
    host.isSelected = [&](qsizetype row) {
        return chosen.contains(row);
    };
    host.commandFor = [&](qsizetype row) {
        std::optional<LoadCommand> command =
            UpdateCommandFor(s.projectFolder(), rows.row(row, urls), settings);
        // The run goes on without the row; it counts as failed, and says why.
        if (!command) {
            const QString why = QStringLiteral("the folders of the project cannot be made in %1")
                                    .arg(QDir::toNativeSeparators(s.projectFolder()));
            s.error(QStringLiteral("%1: not updated: %2").arg(QString::fromLatin1(rows.key(row, urls)), why));
            QJsonObject line =
                UrlLine(s.options().command, s.projectFolderName(), urls[rows.recordIndex(row)]);
            line.insert(QStringLiteral("error"), why);
            report->urlDone(line, true);
        }
        return command;
    };
    host.handedOver = [&](qsizetype row) {
        ++handedOver;
        rows.setActivityMark(row, '1');
    };
    host.merge = [&](qsizetype row, const QByteArray& block) {
        if (row < 0 || row >= rows.size())
            return;
        const qsizetype record = rows.recordIndex(row);
        const MergedResult merged = MergeResultIntoRecord(urls, record, block);
        rows.setActivityMark(row, '0');
        shard.resultMerged(record, saver);
        report->urlDone(UrlLine(s.options().command, s.projectFolderName(), urls[record]), merged.failed);
    };
    host.threadCount = [threads] {
        return threads;
    };

    const std::unique_ptr<CaptureHistory> history = KeepHistory(s, host);
    const qsizetype total = UpdateRun::CountRows(host, choice);
    if (total == 0) {
        // A shard without rows still leaves its (empty) file: the merge takes it for a shard that ran.
        if (shard.active()) {
            s.note(QStringLiteral("nothing to update: shard %1 of \"%2\" has no URL chosen")
                       .arg(s.options().shard->text(), s.projectTitle()));
            shard.runEnded(saver);
            saver.finish();
        } else {
            s.note(QStringLiteral("nothing to update: no URL of \"%1\" is chosen; nothing was changed")
                       .arg(s.projectTitle()));
        }
        RunReport(s, 0).finish(false);
        return saveFailed ? kExitFailed : kExitOk;
    }
    WorkerSlotOptions options;
    options.programFolder = s.paths().programFolder;
    options.dataFolder = s.paths().dataFolder;
    // Every URL would fail with the reason in the workers' log: a missing worker is named at once.
    const QFileInfo worker(options.programFolder + QStringLiteral("/qzupdate"));
    if (!worker.isFile() || !worker.isExecutable()) {
        s.error(
            QStringLiteral("the worker program qzupdate is missing or cannot be run: %1 (it belongs beside "
                           "lumora); nothing was updated")
                .arg(QDir::toNativeSeparators(worker.filePath())));
        return kExitFailed;
    }
    RunReport progress(s, total);
    report = &progress;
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
    // SIGINT, SIGTERM, SIGHUP or a closed stdout stop the run as the Stop button does: no more
    // hand-overs, busy workers told to quit, their results taken as they stand. What has come so
    // far is saved at once.
    RunStop stop(s.streams());
    QObject::connect(&stop, &RunStop::stopRequested, &run, [&] {
        s.note(QStringLiteral("stopping: the busy workers are told to quit"));
        saver.flush();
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
    SettleHistory(*history);

    // The end steps of a run, stopped or not: the project's update time, then the review pages;
    // a run that handed no URL to a worker updated nothing and leaves the project as it was. A
    // shard leaves them to the merge.
    const bool stopped = end == UpdateRun::End::Stopped || stop.requested();
    bool catalogueSaved = true;
    bool reviewsWritten = true;
    if (handedOver > 0 && shard.endsTheProjectsUpdate()) {
        WriteProjectField(s.catalogue(), s.projectPosition(), NewTimeStamp(), ProjectField::Updated);
        catalogueSaved = s.saveCatalogue();
        reviewsWritten = s.writeReviews();
    } else if (handedOver == 0 && !stopped) {
        s.error(QStringLiteral("no URL of \"%1\" could be given to a worker; the project was not updated")
                    .arg(s.projectTitle()));
    }

    SummaryCounts counts;
    counts.changed = history->changes().changed.size();
    progress.finish(stopped, counts);
    if (!s.options().json)
        s.streams().writeText(QStringLiteral("update: %1 URL%2 changed\n")
                                  .arg(counts.changed)
                                  .arg(counts.changed == 1 ? QString() : QStringLiteral("s")));
    const bool allWell = !saveFailed && catalogueSaved && reviewsWritten && !history->writeFailed() &&
                         !stopped && handedOver > 0 && progress.failed() == 0;
    return allWell ? kExitOk : kExitFailed;
}

} // namespace lumora::cli
