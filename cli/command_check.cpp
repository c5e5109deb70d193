// lumora check: the HTTP status of every URL of a project, as the workbench's Check URL takes it.
#include "cli/commands.h"
#include "cli/runreport.h"
#include "cli/runstop.h"
#include "common/detachedthreads.h"
#include "common/timestamp.h"
#include "workbench/checker/checkplan.h"
#include "workbench/checker/urlcheck.h"

#include <QEventLoop>

namespace lumora::cli {

int RunCheck(CliSession& s) {
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::Write); status != kExitOk)
        return status;

    UrlRows& rows = s.rows();
    UrlList& urls = s.urls();
    QList<CheckItem> items;
    items.reserve(rows.size());
    for (qsizetype row = 0; row < rows.size(); ++row)
        items.append(CheckItem{row, rows.cellText(row, UrlColumn::Url, urls)});
    const ProxyLogin proxy = ProxyLoginOf(s.settings());

    RunReport report(s, items.size());
    UrlCheck check(s.clock());
    check.setSlotLimit(s.options().threads > 0 ? s.options().threads : UrlCheck::kSlotCount);
    QEventLoop loop;
    bool stopped = false;
    QObject::connect(&check, &UrlCheck::probeEnded, &loop, [&](qsizetype row, int status) {
        const qsizetype record = rows.recordIndex(row);
        RecordCheckResult(urls, record, status, NewTimeStamp());
        QJsonObject line = UrlLine(s.options().command, s.projectFolderName(), urls[record]);
        // The check's own outcome: whether the page answered as a reachable one.
        const bool failed = IsFailedStatus(status);
        line.insert(QStringLiteral("outcome"), failed ? QStringLiteral("failed") : QStringLiteral("ok"));
        report.urlDone(line, failed);
    });
    QObject::connect(&check, &UrlCheck::finished, &loop, [&](bool wasStopped) {
        stopped = wasStopped;
        loop.quit();
    });
    // A stop saves the statuses so far at once, before the probes still out are given up: a
    // second signal, or a kill, finds them on disk.
    RunStop stop(s.streams());
    bool savedAtStop = true;
    QObject::connect(&stop, &RunStop::stopRequested, &check, [&] {
        s.note(QStringLiteral("stopping: the statuses so far are saved"));
        savedAtStop = s.saveUrls();
        check.stop();
    });
    report.showProgress(true);
    check.start(items, proxy);
    if (check.isRunning())
        loop.exec();
    // As the window does: the statuses are saved when the check ends, stopped or not.
    const bool saved = s.saveUrls() && savedAtStop;
    report.finish(stopped || stop.requested());
    // Probes given up by a stop end by themselves, at their time limit at the latest.
    DetachedThreads::AwaitAll((CheckLimits{}.probeSeconds + 5) * 1000);
    return !saved || stopped || report.failed() > 0 ? kExitFailed : kExitOk;
}

} // namespace lumora::cli
