// lumora review and lumora export: what the pages of a project are made into.
#include "cli/commands.h"
#include "cli/exportnames.h"
#include "cli/runreport.h"
#include "cli/runstop.h"
#include "workbench/images/imagewriter.h"
#include "workbench/images/screenshotfile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace lumora::cli {

namespace {

// Any word but the three known ones gives the fallback, and a fallback outside 1 to 3 gives 1. The
// result therefore fits the three-entry table that RunReview indexes with style - 1.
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

int RunReview(CliSession& s) {
    // The pages are the workbench's too: they are written under the data folder's lock.
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::ReadLocked); status != kExitOk)
        return status;
    if (!s.writeReviews())
        return kExitFailed;
    const int style = StyleNumber(s.options().style, s.settings().previewStyle);
    const auto page = [&](int number) {
        return QDir::toNativeSeparators(s.projectFolder() + QStringLiteral("/preview%1.html").arg(number));
    };
    if (s.options().json) {
        static const char* const kStyles[] = {"simple", "gallery", "granite"};
        QJsonObject o;
        o.insert(QStringLiteral("type"), QStringLiteral("review"));
        o.insert(QStringLiteral("command"), s.options().command);
        o.insert(QStringLiteral("project"), QString::fromLatin1(s.projectFolderName()));
        o.insert(QStringLiteral("style"), QLatin1String(kStyles[style - 1]));
        // The chosen style decides only this one path; all three pages are listed after it,
        // whichever style was asked for.
        o.insert(QStringLiteral("file"), page(style));
        o.insert(QStringLiteral("files"), QJsonArray{page(1), page(2), page(3)});
        s.streams().writeJson(o);
    } else {
        s.streams().writeText(page(style) + u'\n');
    }
    return kExitOk;
}

int RunExport(CliSession& s) {
    const QString folder = QFileInfo(s.options().exportFolder).absoluteFilePath();
    // Reading only: the screenshots are replaced whole when an update writes them.
    if (const int status = s.openNamedProject(CliSession::ProjectAccess::Read); status != kExitOk)
        return status;
    // This comes after the project is opened, so a project that cannot be opened leaves no new
    // folder behind. mkpath makes missing parents too, and fails when an ordinary file already has
    // the name.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        s.error(QStringLiteral("unable to create the folder %1").arg(folder));
        return kExitFailed;
    }
    const UrlRows& rows = s.rows();
    const UrlList& urls = s.urls();
    // The two lists grow together, one entry per exported row, and the names made from them keep
    // that order: index i means the same URL in all three. An entry added to one list alone would
    // pair screenshots with the wrong titles.
    QList<qsizetype> withScreenshot;
    QList<ExportItem> items;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QByteArray key = rows.key(row, urls);
        if (key.isEmpty() || !QFileInfo::exists(s.projectFolder() + QStringLiteral("/Screenshot/") +
                                                QString::fromLatin1(key) + u".png"))
            continue;
        withScreenshot.append(row);
        QString title = QString::fromUtf8(rows.cellText(row, UrlColumn::Title, urls));
        if (title.isEmpty())
            title = QString::fromUtf8(rows.cellText(row, UrlColumn::Url, urls));
        items.append({key, title});
    }
    // The names need the complete list before the first file is written, because the length of the
    // key ending in each depends on all the other keys.
    const QStringList names = ExportFileNames(items, s.options().nameBy == u"key");
    RunReport report(s, withScreenshot.size());
    RunStop stop(s.streams());
    report.showProgress(true);
    // The stop is asked for before each screenshot, so it takes effect between files; those
    // already written stay.
    for (qsizetype i = 0; i < withScreenshot.size() && !stop.poll(); ++i) {
        const qsizetype row = withScreenshot[i];
        const QString key = QString::fromLatin1(items[i].key);
        const QString target = folder + u'/' + names[i] + u'.' + s.options().format;
        QImage image;
        QString error;
        // The && keeps a screenshot that could not be read from being written; the error text then
        // comes from the step that failed.
        const bool written =
            ReadScreenshot(s.projectFolder() + QStringLiteral("/Screenshot/") + key + u".png", image,
                           &error) &&
            WriteImageFile(image, target, &error); // the type the file name ends in
        if (!written)
            s.error(QStringLiteral("%1: %2").arg(key, error));
        // UrlLine sets both "file" and "error" to null, and one of them is replaced below, so a
        // reader finds both fields in each line.
        QJsonObject line = UrlLine(s.options().command, s.projectFolderName(), urls[rows.recordIndex(row)]);
        if (written)
            line.insert(QStringLiteral("file"), QDir::toNativeSeparators(target));
        else
            line.insert(QStringLiteral("error"), error);
        report.urlDone(line, !written);
    }
    SummaryCounts counts;
    // With 10 rows and 7 screenshots the report was opened for 7, and the other 3 are counted
    // here. Skipped rows do not make the exit status a failure.
    counts.skipped = rows.size() - withScreenshot.size();
    report.finish(stop.requested(), counts);
    return report.failed() > 0 || stop.requested() ? kExitFailed : kExitOk;
}

} // namespace lumora::cli
