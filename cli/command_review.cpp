// lumora review and lumora export: what the pages of a project are made into.
#include "cli/commands.h"
#include "cli/runreport.h"
#include "workbench/images/imagewriter.h"
#include "workbench/images/screenshotfile.h"

#include <QDir>
#include <QFileInfo>

namespace lumora::cli {

namespace {

// A style given by name wins over the settings' number. A fallback outside 1 to 3, such as 0 or 7,
// gives page 1, so the path printed by RunReview always names one of three pages.
int StyleNumber(const QString& style, int fallback) {
    if (style == u"simple")
        return 1;
    if (style == u"gallery")
        return 2;
    if (style == u"granite")
        return 3;
    return fallback >= 1 && fallback <= 3 ? fallback : 1;
}

} // namespace

// The style has no part in the writing: writeReviews is called without it, and it only picks which
// path is printed. Style "gallery" prints the path that ends in /preview2.html.
int RunReview(CliSession& s) {
    // The pages are the workbench's too: they are written under the data folder's lock.
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::ReadLocked); status != kExitOk)
        return status;
    if (!s.writeReviews())
        return kExitFailed;
    const int style = StyleNumber(s.options().style, s.settings().previewStyle);
    std::fprintf(s.streams().out, "%s\n",
                 qPrintable(QDir::toNativeSeparators(s.projectFolder() +
                                                     QStringLiteral("/preview%1.html").arg(style))));
    return kExitOk;
}

// Goes over the rows twice: first to find those with a screenshot, so that the report knows its
// total before it starts, then to write them.
int RunExport(CliSession& s) {
    // Made absolute so that the "file" field of the report can be used from any working directory.
    const QString folder = QFileInfo(s.options().exportFolder).absoluteFilePath();
    // Reading only: the screenshots are replaced whole when an update writes them.
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::Read); status != kExitOk)
        return status;
    // Comes after the project is opened, so that a mistyped project name leaves no new folder
    // behind. mkpath makes missing parent folders as well.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        s.error(QStringLiteral("unable to create the folder %1").arg(folder));
        return kExitFailed;
    }
    const UrlRows& rows = s.rows();
    const UrlList& urls = s.urls();
    QList<qsizetype> withScreenshot;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QString key = QString::fromLatin1(rows.key(row, urls));
        // Without the test for an empty key the path would end in "/Screenshot/.png".
        if (!key.isEmpty() &&
            QFileInfo::exists(s.projectFolder() + QStringLiteral("/Screenshot/") + key + u".png"))
            withScreenshot.append(row);
    }
    RunReport report(s.streams(), s.options().json, QStringLiteral("export"), withScreenshot.size());
    report.showProgress(true);
    for (qsizetype row : withScreenshot) {
        const QString key = QString::fromLatin1(rows.key(row, urls));
        const QString target = folder + u'/' + key + u'.' + s.options().format;
        QImage image;
        QString error;
        // When the read fails the write is not tried, and error holds the reader's text. One bad
        // screenshot does not end the loop; it is counted as failed.
        const bool written =
            ReadScreenshot(s.projectFolder() + QStringLiteral("/Screenshot/") + key + u".png", image,
                           &error) &&
            WriteImageFile(image, target, &error); // the type the file name ends in
        if (!written)
            s.error(QStringLiteral("%1: %2").arg(key, error));
        QJsonObject fields;
        fields.insert(QStringLiteral("url"), QString::fromUtf8(rows.cellText(row, UrlColumn::Url, urls)));
        fields.insert(QStringLiteral("key"), key);
        fields.insert(QStringLiteral("file"), written ? target : QString());
        report.urlDone(fields, !written);
    }
    QJsonObject extra;
    // With 10 URLs of which 7 have a screenshot, the total is 7 and "skipped" is 3. Skipped URLs
    // do not change the exit status.
    extra.insert(QStringLiteral("skipped"), rows.size() - withScreenshot.size());
    report.finish(false, extra);
    return report.failed() > 0 ? kExitFailed : kExitOk;
}

} // namespace lumora::cli
