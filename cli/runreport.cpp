/*
 * Counts the finished URLs of a run and tells about them on two streams: results on stdout, the
 * progress line on stderr. A command creates the report with its total, calls urlDone once per URL
 * and finish once at the end. The counts feed the rate, the time left and the summary, and
 * failed() gives the command its exit status.
 */
#include "cli/runreport.h"

#include <QJsonDocument>
#include <unistd.h>

namespace lumora::cli {

// Rounds before choosing the unit, so 59.6 seconds become "1m00s" and not "60s". From an hour on
// the seconds are dropped: 7325 gives "2h02m".
QString DurationText(double seconds) {
    const qint64 s = qint64(seconds + 0.5);
    if (s < 60)
        return QStringLiteral("%1s").arg(s);
    if (s < 3600)
        return QStringLiteral("%1m%2s").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1h%2m").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0'));
}

// The terminal test is on stderr, where the progress line goes, so sending stdout to a file does
// not turn it off.
RunReport::RunReport(CliStreams& streams, bool json, const QString& command, qsizetype total)
    : streams_(streams), json_(json), terminal_(::isatty(fileno(streams.err)) == 1), command_(command),
      total_(total) {
    elapsed_.start();
}

void WriteJsonLine(FILE* out, const QJsonObject& object) {
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(line.constData(), 1, size_t(line.size()), out);
    std::fputc('\n', out);
    std::fflush(out);
}

void RunReport::urlDone(QJsonObject fields, bool failed) {
    ++done_;
    if (failed)
        ++failed_;
    if (json_) {
        // fields is a copy, so these additions do not reach the caller; insert replaces a value of
        // the same name.
        fields.insert(QStringLiteral("type"), QStringLiteral("url"));
        fields.insert(QStringLiteral("command"), command_);
        fields.insert(QStringLiteral("failed"), failed);
        WriteJsonLine(streams_.out, fields);
    }
    showProgress();
}

void RunReport::showProgress(bool force) {
    if (!terminal_)
        return;
    const qint64 now = elapsed_.elapsed();
    // The last URL passes even within the 250 ms, as done_ has then reached total_. lastShown_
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
    // With 20 of 50 done in 10 seconds the rate is 2 and the line ends in "15s left".
    if (done_ > 0 && done_ < total_ && rate > 0)
        line += QStringLiteral(", %1 left").arg(DurationText(double(total_ - done_) / rate));
    // Goes back to the line's start and erases it, so that a shorter text leaves no tail of the
    // longer one. No line break follows, which progressOpen records in the shared streams until
    // finish writes one.
    std::fprintf(streams_.err, "\r\033[K%s", qPrintable(line));
    std::fflush(streams_.err);
    progressShown_ = true;
    streams_.progressOpen = true;
}

void RunReport::finish(bool stopped, const QJsonObject& extra) {
    if (progressShown_) {
        showProgress(true);
        std::fputc('\n', streams_.err);
        streams_.progressOpen = false;
    }
    const double seconds = double(elapsed_.elapsed()) / 1000.0;
    if (json_) {
        // Starts from extra, so the report's own values win over extra ones of the same name.
        QJsonObject summary = extra;
        summary.insert(QStringLiteral("type"), QStringLiteral("summary"));
        summary.insert(QStringLiteral("command"), command_);
        summary.insert(QStringLiteral("total"), total_);
        summary.insert(QStringLiteral("done"), done_);
        summary.insert(QStringLiteral("failed"), failed_);
        summary.insert(QStringLiteral("stopped"), stopped);
        // Rounded to tenths: 12.34 is written as 12.3.
        summary.insert(QStringLiteral("seconds"), qRound(seconds * 10) / 10.0);
        WriteJsonLine(streams_.out, summary);
        return;
    }
    std::fprintf(streams_.out, "%s: %lld of %lld URLs done, %lld failed, in %s%s\n", qPrintable(command_),
                 qlonglong(done_), qlonglong(total_), qlonglong(failed_), qPrintable(DurationText(seconds)),
                 stopped ? " (stopped)" : "");
    std::fflush(streams_.out);
}

} // namespace lumora::cli
