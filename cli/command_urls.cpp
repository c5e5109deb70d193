// lumora urls: the URLs of a project, for scripts: as text, CSV or JSON lines.
#include "cli/commands.h"
#include "cli/jsonlines.h"

#include <QJsonObject>

namespace lumora::cli {

namespace {

// A field of RFC 4180: quoted when it holds a comma, a quote or a line break, quotes doubled.
QString CsvField(const QString& value) {
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') && !value.contains(u'\r'))
        return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString Text(const QJsonValue& value) {
    if (value.isNull())
        return {};
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

// The fields each line of text or CSV gives, in this order.
const char* const kColumns[] = {"key", "url", "title", "outcome", "status", "statusText", "updated"};

} // namespace

int RunUrls(CliSession& s) {
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::Read); status != kExitOk)
        return status;
    const CliOptions& o = s.options();
    CliStreams& streams = s.streams();
    if (o.csv) {
        QStringList header;
        for (const char* column : kColumns)
            header.append(QLatin1String(column));
        streams.writeText(header.join(u',') + QStringLiteral("\r\n"));
    }
    const UrlRows& rows = s.rows();
    for (qsizetype row = 0; row < rows.size() && !streams.outLost(); ++row) {
        const QByteArray& record = s.urls()[rows.recordIndex(row)];
        const QJsonObject line = UrlLine(o.command, s.projectFolderName(), record);
        if (!o.outcome.isEmpty() && line.value(u"outcome").toString() != o.outcome)
            continue;
        if (o.json) {
            streams.writeJson(line);
            continue;
        }
        QStringList fields;
        for (const char* column : kColumns) {
            const QString value = Text(line.value(QLatin1String(column)));
            // A tab inside a title would shift the columns of the text.
            fields.append(o.csv ? CsvField(value) : QString(value).replace(u'\t', u' '));
        }
        streams.writeText(fields.join(o.csv ? u',' : u'\t') +
                          (o.csv ? QStringLiteral("\r\n") : QStringLiteral("\n")));
    }
    return kExitOk;
}

} // namespace lumora::cli
