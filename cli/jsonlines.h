#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The JSON lines of every command, field for field as docs/lumora-json.md describes them. The
// lines are written by CliStreams::writeJson.
namespace lumora::cli {

// A workbench time stamp (local MM/DD/YYYY hh:mm:ss) as ISO 8601 with its zone
// ("2027-01-04T02:30:17+01:00"); null when blank or not a time.
QJsonValue JsonTime(const QByteArray& stamp);

// The outcome of a URL record's last update: "ok", "errors", "failed" or "never".
QString OutcomeWord(const QByteArray& urlRecord);

// A "project" line; urls < 0: the project's URL list cannot be read.
QJsonObject ProjectLine(const QString& command, const QByteArray& projectRecord, qint64 urls);

// A "url" line of a URL record of the project with this number, with "failed": false and no
// error or file; the command sets what it knows more.
QJsonObject UrlLine(const QString& command, const QByteArray& projectNumber, const QByteArray& urlRecord);

// What a "summary" line tells.
struct SummaryCounts {
    qint64 total = 0;
    qint64 done = 0;
    qint64 failed = 0;
    qint64 skipped = 0;
    QString skippedWhy; // empty: null
    bool stopped = false;
    qint64 urls = 0;
    double seconds = 0;
    qint64 changed = -1; // update: the URLs whose page changed; -1 (null) for other commands
};
QJsonObject SummaryLine(const QString& command, const QByteArray& projectNumber, const SummaryCounts& counts);

} // namespace lumora::cli
