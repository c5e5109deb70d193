/*
 * Prepares what is shown when two captures of a URL are compared. CompareCaptures loads both
 * screenshots, measures their difference, builds the overlay from the newer one, then compares the
 * texts and has DiffAsHtml colour the result. The order of the arguments matters: added and
 * removed are counted from older to newer.
 */
#include "workbench/history/image/capturecomparison.h"

#include "workbench/history/image/screenshotchange.h"
#include "workbench/history/linediff.h"

#include <QFile>
#include <QPainter>

namespace lumora {

namespace {

// The earlier screenshot shows through the newer one at this opacity.
constexpr double kOverlayOpacity = 0.35;

QByteArray ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(qint64(64) << 20) : QByteArray();
}

} // namespace

QString DiffAsHtml(const QByteArray& unifiedDiff) {
    // An empty diff is taken to mean equal texts.
    if (unifiedDiff.isEmpty())
        return QStringLiteral("<p>The texts are the same.</p>");
    QString html = QStringLiteral("<pre style=\"margin:0\">");
    for (QByteArray line : unifiedDiff.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // The text is escaped before the tags go round it, so markup in a captured page is shown
        // as text.
        const QString text = QString::fromUtf8(line).toHtmlEscaped();
        const char mark = line.isEmpty() ? ' ' : line[0];
        // Tested before the single marks, because the file lines also begin with + or -.
        if (line.startsWith("+++") || line.startsWith("---"))
            html += u"<b>" + text + u"</b>\n";
        else if (mark == '+')
            html += u"<span style=\"color:#006400;background:#e6ffe6\">" + text + u"</span>\n";
        else if (mark == '-')
            html += u"<span style=\"color:#a00000;background:#ffe6e6\">" + text + u"</span>\n";
        else if (mark == '@')
            html += u"<span style=\"color:#666\">" + text + u"</span>\n";
        else
            html += text + u'\n';
    }
    return html + u"</pre>";
}

CaptureComparison CompareCaptures(const ListedCapture& older, const ListedCapture& newer) {
    CaptureComparison result;
    result.before = QImage(older.screenshotFile);
    result.after = QImage(newer.screenshotFile);
    // This sets the whole change, so the text counts must be filled in after it.
    result.change = CompareScreenshots(result.before, result.after);
    if (!result.after.isNull()) {
        QImage layered = result.after.convertToFormat(QImage::Format_RGB32);
        if (!result.before.isNull()) {
            QPainter painter(&layered);
            painter.setOpacity(kOverlayOpacity);
            // Drawn unscaled from the top left corner. A value of 0 over 200 gives 130, which is
            // 0.35 of the earlier and 0.65 of the newer.
            painter.drawImage(0, 0, result.before);
        }
        result.overlay = OutlineRegions(layered, result.change.regions);
    }
    const QByteArray before = ReadText(older.textFile);
    const QByteArray after = ReadText(newer.textFile);
    const LineChanges lines = CountLineChanges(before, after);
    result.change.textAdded = lines.added;
    result.change.textRemoved = lines.removed;
    result.diffHtml = DiffAsHtml(UnifiedLineDiff(before, after, "earlier", "later"));
    return result;
}

} // namespace lumora
