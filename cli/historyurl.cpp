/*
 * Finds the URL a command line names, lists its captures and puts a capture's change into a JSON
 * line. OpenNamedUrl opens the project first and then calls FindUrl, which needs the session's URL
 * list loaded. Reasons for a failure go out through the session, so callers only pass on the
 * status.
 */
#include "cli/historyurl.h"

#include "common/fixedtext.h"
#include "workbench/store/records.h"

#include <QJsonArray>

namespace lumora::cli {

qsizetype FindUrl(CliSession& s, const QString& urlOrKey) {
    const QByteArray wanted = urlOrKey.trimmed().toUtf8();
    const UrlList& urls = s.urls();
    // All keys are tried before any address, so a key match wins even over an earlier record whose
    // address matches. Among equal records the first one is taken.
    for (qsizetype n = 0; n < urls.size(); ++n) {
        if (TrimValue(ReadUrlField(urls[n], UrlField::Key)) == wanted)
            return n;
    }
    for (qsizetype n = 0; n < urls.size(); ++n) {
        if (TrimValue(ReadUrlField(urls[n], UrlField::Url)) == wanted)
            return n;
    }
    s.error(QStringLiteral("\"%1\" holds no URL with the key or address %2").arg(s.projectTitle(), urlOrKey));
    return -1;
}

const QByteArray* OpenNamedUrl(CliSession& s, int& status) {
    status = s.openNamedProject(CliSession::ProjectAccess::Read);
    if (status != kExitOk)
        return nullptr;
    const qsizetype position = FindUrl(s, s.options().arguments.value(1));
    if (position < 0) {
        status = kExitUsage;
        return nullptr;
    }
    // The pointer leads into the session's own list and holds only as long as that list is not
    // changed.
    return &s.urls()[position];
}

QList<ListedCapture> CapturesOf(CliSession& s, const QByteArray& record) {
    QString problem;
    QList<ListedCapture> captures = ListCaptures(s.projectFolder(), record, &problem);
    if (!problem.isEmpty())
        s.warning(problem);
    return captures;
}

void InsertChange(QJsonObject& line, const std::optional<CaptureChange>& change) {
    // All four fields are written even without a change, so null means "nothing to compare" while
    // 0 means "compared, no difference".
    if (!change) {
        for (const char* name : {"textAdded", "textRemoved", "imageChange", "regions"})
            line.insert(QLatin1String(name), QJsonValue::Null);
        return;
    }
    QJsonArray regions;
    for (const QRect& r : change->regions)
        regions.append(QJsonObject{{QStringLiteral("x"), r.x()},
                                   {QStringLiteral("y"), r.y()},
                                   {QStringLiteral("width"), r.width()},
                                   {QStringLiteral("height"), r.height()}});
    line.insert(QStringLiteral("textAdded"), double(change->textAdded));
    line.insert(QStringLiteral("textRemoved"), double(change->textRemoved));
    line.insert(QStringLiteral("imageChange"), change->imageChange);
    line.insert(QStringLiteral("regions"), regions);
}

} // namespace lumora::cli
