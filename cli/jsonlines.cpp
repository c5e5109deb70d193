/*
 * Turns project records, URL records and run counts into the JSON objects that the commands print
 * one per line. Fields are read from the fixed-text records, trimmed and decoded, and a value that
 * is absent becomes null instead of being left out. Each kind of line thus has the same fields
 * every time. The functions keep no state, and callers such as RunExport overwrite single fields
 * afterwards.
 */
#include "cli/jsonlines.h"

#include "common/fixedtext.h"
#include "common/timestamp.h"
#include "workbench/store/records.h"

namespace lumora::cli {

// A stamp that yields no ISO time becomes null, so scripts never meet an empty string as a time.
QJsonValue JsonTime(const QByteArray& stamp) {
    const QString time = IsoTimeOfStamp(stamp);
    return time.isEmpty() ? QJsonValue() : QJsonValue(time);
}

// A digit outside 0 to 7, such as a blank, counts as never updated. Only 7 is "ok"; 1 to 6 mean
// the update ended with errors, and 0 that it failed.
QString OutcomeWord(const QByteArray& urlRecord) {
    const char digit = ReadUrlFlag(urlRecord, UrlFlag::OutcomeDigit);
    if (digit == '7')
        return QStringLiteral("ok");
    if (digit >= '1' && digit <= '6')
        return QStringLiteral("errors");
    if (digit == '0')
        return QStringLiteral("failed");
    return QStringLiteral("never");
}

QJsonObject ProjectLine(const QString& command, const QByteArray& record, qint64 urls) {
    const auto field = [&](ProjectField f) {
        return QString::fromUtf8(TrimValue(ReadProjectField(record, f)));
    };
    QJsonObject o;
    o.insert(QStringLiteral("type"), QStringLiteral("project"));
    o.insert(QStringLiteral("command"), command);
    o.insert(QStringLiteral("project"), field(ProjectField::Folder));
    o.insert(QStringLiteral("key"), field(ProjectField::Key));
    o.insert(QStringLiteral("title"), field(ProjectField::Title));
    o.insert(QStringLiteral("description"), field(ProjectField::Description));
    o.insert(QStringLiteral("created"), JsonTime(ReadProjectField(record, ProjectField::Created)));
    o.insert(QStringLiteral("updated"), JsonTime(ReadProjectField(record, ProjectField::Updated)));
    // A negative count stands for "not known" and becomes null; 0 remains a real count.
    o.insert(QStringLiteral("urls"), urls < 0 ? QJsonValue() : QJsonValue(urls));
    return o;
}

QJsonObject UrlLine(const QString& command, const QByteArray& projectNumber, const QByteArray& record) {
    QJsonObject o;
    o.insert(QStringLiteral("type"), QStringLiteral("url"));
    o.insert(QStringLiteral("command"), command);
    o.insert(QStringLiteral("project"), QString::fromLatin1(projectNumber));
    o.insert(QStringLiteral("key"), QString::fromLatin1(TrimValue(ReadUrlField(record, UrlField::Key))));
    o.insert(QStringLiteral("url"), QString::fromUtf8(TrimValue(ReadUrlField(record, UrlField::Url))));
    o.insert(QStringLiteral("title"),
             QString::fromUtf8(TrimValue(ReadUrlField(record, UrlField::PageTitle))));
    o.insert(QStringLiteral("outcome"), OutcomeWord(record));
    const QByteArray status = TrimValue(ReadUrlField(record, UrlField::HttpStatus));
    bool number = false;
    // The number flag, not the value, decides: a blank or non-numeric status fails to parse and
    // sets both status fields to null, whereas "404" gives the number 404 and its text.
    const int code = status.toInt(&number);
    if (number) {
        o.insert(QStringLiteral("status"), code);
        o.insert(QStringLiteral("statusText"), QString::fromLatin1(TrimValue(HttpStatusText(status))));
    } else {
        o.insert(QStringLiteral("status"), QJsonValue());
        o.insert(QStringLiteral("statusText"), QJsonValue());
    }
    o.insert(QStringLiteral("created"), JsonTime(ReadUrlField(record, UrlField::Created)));
    o.insert(QStringLiteral("updated"), JsonTime(ReadUrlField(record, UrlField::Updated)));
    // These three are defaults. A command that has a result for the URL replaces them with insert,
    // which overwrites the value under an existing name.
    o.insert(QStringLiteral("failed"), false);
    o.insert(QStringLiteral("error"), QJsonValue());
    o.insert(QStringLiteral("file"), QJsonValue());
    return o;
}

QJsonObject SummaryLine(const QString& command, const QByteArray& projectNumber, const SummaryCounts& c) {
    QJsonObject o;
    o.insert(QStringLiteral("type"), QStringLiteral("summary"));
    o.insert(QStringLiteral("command"), command);
    o.insert(QStringLiteral("project"), QString::fromLatin1(projectNumber));
    o.insert(QStringLiteral("total"), c.total);
    o.insert(QStringLiteral("done"), c.done);
    o.insert(QStringLiteral("failed"), c.failed);
    o.insert(QStringLiteral("skipped"), c.skipped);
    o.insert(QStringLiteral("skippedWhy"), c.skippedWhy.isEmpty() ? QJsonValue() : QJsonValue(c.skippedWhy));
    o.insert(QStringLiteral("stopped"), c.stopped);
    o.insert(QStringLiteral("urls"), c.urls);
    // Rounded to one decimal: 12.34 becomes 123.4, then 123, then 12.3.
    o.insert(QStringLiteral("seconds"), qRound(c.seconds * 10) / 10.0);
    // A negative count means the command does not count changes and gives null, which keeps it
    // distinct from a run that found 0 changed.
    o.insert(QStringLiteral("changed"), c.changed >= 0 ? QJsonValue(c.changed) : QJsonValue());
    return o;
}

} // namespace lumora::cli
