#pragma once

#include "cli/clisession.h"
#include "cli/jsonlines.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>

namespace lumora::cli {

// What a command over many URLs tells while it runs and when it ends. With --json: a "url" line
// for every URL and a "summary" line at the end (docs/lumora-json.md). Without it: a summary line
// on stdout at the end. A progress line (done/total, failed, rate, time left) shows on stderr
// when stderr is a terminal, unless --quiet, and unless JSON lines go to that same terminal; it
// is cleared before anything is written to stdout.
class RunReport {
public:
    RunReport(CliSession& session, qsizetype total);

    // One URL is done: its "url" line with "failed" set.
    void urlDone(QJsonObject line, bool failed);
    // The summary; total, done, failed and seconds are the report's own.
    void finish(bool stopped, SummaryCounts counts = {});

    qsizetype done() const { return done_; }
    qsizetype failed() const { return failed_; }
    // Rewrites the progress line at once (when the run starts), later at most four times a second.
    void showProgress(bool force = false);

private:
    CliSession& session_;
    CliStreams& streams_;
    bool json_;
    bool progress_;
    QString command_;
    qsizetype total_;
    qsizetype done_ = 0;
    qsizetype failed_ = 0;
    QElapsedTimer elapsed_;
    qint64 lastShown_ = -1000;
    bool progressShown_ = false;
};

// The text of a duration in seconds: "42s", "3m05s", "2h01m".
QString DurationText(double seconds);

} // namespace lumora::cli
