#pragma once

#include "cli/clisession.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <cstdio>

namespace lumora::cli {

// What a run over many URLs tells while it runs and when it ends. With --json: one JSON object a
// line on stdout for every URL ({"type":"url", ...}) and one summary ({"type":"summary", ...}).
// Without it: on a terminal a progress line on stderr (done/total, failed, rate, time left), and
// a summary line on stdout at the end.
class RunReport {
public:
    RunReport(CliStreams& streams, bool json, const QString& command, qsizetype total);

    // One URL is done; fields are written as they are, with "type" and "failed" added.
    void urlDone(QJsonObject fields, bool failed);
    // The summary; extra fields are added to the JSON summary.
    void finish(bool stopped, const QJsonObject& extra = {});

    qsizetype done() const { return done_; }
    qsizetype failed() const { return failed_; }
    // Rewrites the progress line at once (when the run starts), later at most four times a second.
    void showProgress(bool force = false);

private:
    CliStreams& streams_;
    bool json_;
    bool terminal_;
    QString command_;
    qsizetype total_;
    qsizetype done_ = 0;
    qsizetype failed_ = 0;
    QElapsedTimer elapsed_;
    qint64 lastShown_ = -1000;
    bool progressShown_ = false;
};

// One compact JSON object and a line break, flushed at once: a line for scripts to read.
void WriteJsonLine(FILE* out, const QJsonObject& object);

// The text of a duration in seconds: "42s", "3m05s", "2h01m".
QString DurationText(double seconds);

} // namespace lumora::cli
