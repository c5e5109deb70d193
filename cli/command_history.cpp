// lumora history: the captures of one URL, the current one first.
#include "cli/commands.h"
#include "cli/historyurl.h"
#include "cli/jsonlines.h"
#include "common/fixedtext.h"
#include "workbench/store/records.h"

namespace lumora::cli {

// Prints one line for each capture of the named URL, in the order CapturesOf gives them, as a JSON
// object or as tab-separated text. The key and address are read once from the URL's record and
// repeated in each JSON line, while the other values come from the capture itself. When the URL
// cannot be opened, the status set by OpenNamedUrl is returned and nothing is listed.
int RunHistory(CliSession& s) {
    int status = kExitOk;
    const QByteArray* named = OpenNamedUrl(s, status);
    if (!named)
        return status;
    const QByteArray& record = *named;
    const QList<ListedCapture> captures = CapturesOf(s, record);
    const QString key = QString::fromLatin1(TrimValue(ReadUrlField(record, UrlField::Key)));
    const QString url = QString::fromUtf8(TrimValue(ReadUrlField(record, UrlField::Url)));
    for (const ListedCapture& capture : captures) {
        const CaptureValues& v = capture.values;
        bool isNumber = false;
        // toInt gives 0 for text that is not a number, and the JSON takes only values above 0:
        // "404" becomes 404 with its status text, while "" or "0" leaves both fields null. The
        // text output prints the stored value unchanged.
        const int httpStatus = v.status.toInt(&isNumber);
        if (s.options().json) {
            QJsonObject line{
                {QStringLiteral("type"), QStringLiteral("capture")},
                {QStringLiteral("command"), QStringLiteral("history")},
                {QStringLiteral("project"), QString::fromLatin1(s.projectFolderName())},
                {QStringLiteral("key"), key},
                {QStringLiteral("url"), url},
                {QStringLiteral("current"), capture.current},
                {QStringLiteral("captured"), JsonTime(v.captured)},
                {QStringLiteral("status"),
                 isNumber && httpStatus > 0 ? QJsonValue(httpStatus) : QJsonValue()},
                {QStringLiteral("statusText"), isNumber && httpStatus > 0
                                                   ? QJsonValue(QString::fromLatin1(HttpStatusText(v.status)))
                                                   : QJsonValue()},
                {QStringLiteral("title"), QString::fromUtf8(v.title)},
                {QStringLiteral("folder"), capture.current ? QJsonValue() : QJsonValue(capture.folder)},
            };
            InsertChange(line, capture.change);
            s.streams().writeJson(line);
            continue;
        }
        // This fills three columns even without a change, so a text line has seven columns either
        // way. imageChange is a fraction: 0.1234 is printed as 12.34%.
        const QString change = capture.change ? QStringLiteral("+%1\t-%2\t%3%")
                                                    .arg(capture.change->textAdded)
                                                    .arg(capture.change->textRemoved)
                                                    .arg(capture.change->imageChange * 100.0, 0, 'f', 2)
                                              : QStringLiteral("-\t-\t-");
        // All five texts go in through one arg() call: with chained calls, a "%4" inside a page
        // title would be taken for a place to fill.
        s.streams().writeText(QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                                  .arg(IsoTimeOfStamp(v.captured), QString::fromLatin1(v.status),
                                       QString::fromUtf8(v.title), change,
                                       capture.current ? QStringLiteral("current") : capture.folder));
    }
    return kExitOk;
}

} // namespace lumora::cli
