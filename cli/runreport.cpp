/*
 * Counts the finished URLs of a long command and turns the counts into a progress line, JSON lines
 * and a closing summary. The clock starts in the constructor, so the rate and the total time run
 * from there. Each urlDone counts first, then writes its JSON line, then redraws the progress.
 * Before the summary, finish ends a progress line that is still open, as told by progressOpen, a
 * flag shared with the streams.
 */
#include "cli/runreport.h"

#include <unistd.h>

namespace lumora::cli {

namespace {

bool IsTerminal(FILE* stream) {
    return ::isatty(fileno(stream)) == 1;
}

} // namespace

QString DurationText(double seconds) {
    // Rounded to the nearest second before the unit is chosen: 59.6 becomes 60 and gives "1m00s",
    // not "60s".
    const qint64 s = qint64(seconds + 0.5);
    if (s < 60)
        return QStringLiteral("%1s").arg(s);
    if (s < 3600)
        return QStringLiteral("%1m%2s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    // Leftover seconds are dropped here: 7319 gives "2h01m".
    return QStringLiteral("%1h%2m").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0'));
}

RunReport::RunReport(CliSession& session, qsizetype total)
    : session_(session), streams_(session.streams()), json_(session.options().json),
      // JSON lines on the terminal the progress would share are left alone: a line copied from
      // the screen is then a whole object.
      progress_(IsTerminal(streams_.err) && !streams_.quiet && !(json_ && IsTerminal(streams_.out))),
      command_(session.options().command), total_(total) {
    elapsed_.start();
}

void RunReport::urlDone(QJsonObject line, bool failed) {
    ++done_;
    if (failed)
        ++failed_;
    if (json_) {
        line.insert(QStringLiteral("failed"), failed);
        streams_.writeJson(line);
    }
    showProgress();
}

void RunReport::showProgress(bool force) {
    if (!progress_)
        return;
    const qint64 now = elapsed_.elapsed();
    // The last URL gets past the 250 ms limit, so the line reaches the full count; lastShown_
    // starts at -1000, so the first call passes too.
    if (!force && now - lastShown_ < 250 && done_ < total_)
        return;
    lastShown_ = now;
    const double seconds = double(now) / 1000.0;
    const double rate = seconds > 0 ? double(done_) / seconds : 0.0;
    QString line = QStringLiteral("%1: %2/%3 done, %4 failed, %5 URLs/s")
                       .arg(command_)
                       .arg(done_)
                       .arg(total_)
                       .arg(failed_)
                       .arg(rate, 0, 'f', 1);
    // With 30 of 120 done in 10 s the rate is 3, and 90 / 3 gives "30s left".
    if (done_ > 0 && done_ < total_ && rate > 0)
        line += QStringLiteral(", %1 left").arg(DurationText(double(total_ - done_) / rate));
    std::fprintf(streams_.err, "\r\033[K%s", qPrintable(line));
    std::fflush(streams_.err);
    progressShown_ = true;
    streams_.progressOpen = true;
}

void RunReport::finish(bool stopped, SummaryCounts counts) {
    if (progressShown_ && streams_.progressOpen) {
        showProgress(true);
        std::fputc('\n', streams_.err);
        streams_.progressOpen = false;
    }
    // These overwrite what the caller set; skipped, skippedWhy and changed pass through.
    counts.total = total_;
    counts.done = done_;
    counts.failed = failed_;
    counts.stopped = stopped;
    counts.seconds = double(elapsed_.elapsed()) / 1000.0;
    if (session_.projectPosition() >= 0)
        counts.urls = session_.urls().size();
    if (json_) {
        streams_.writeJson(SummaryLine(command_, session_.projectFolderName(), counts));
        return;
    }
    streams_.writeText(
        QStringLiteral("%1: %2 of %3 URLs done, %4 failed, in %5%6\n")
            .arg(command_)
            .arg(done_)
            .arg(total_)
            .arg(failed_)
            .arg(DurationText(counts.seconds), stopped ? QStringLiteral(" (stopped)") : QString()));
}

} // namespace lumora::cli
