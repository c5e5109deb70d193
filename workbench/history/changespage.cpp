/*
 * Builds the HTML page of an update's changes and saves it in the project folder. WriteChangesPage
 * gets the whole page from ChangesPageHtml before it writes a byte; that in turn calls AppendUrl
 * for each changed URL, which adds the heading, two pictures and a text excerpt. All helpers
 * append to one byte array, so the order of the calls is the order on the page. Pictures are
 * linked by paths relative to the project folder, not embedded.
 */
#include "workbench/history/changespage.h"

#include "workbench/history/capturekeeper.h"
#include "workbench/history/linediff.h"
#include "workbench/review/reviewtext.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lumora {

namespace {

// The width of the pictures in the style sheet below.
constexpr int kPictureWidth = 320;

// The 320 here must stay equal to kPictureWidth, or the outlines move off their places. Pictures
// taller than 480 pixels at this width are cut off at the bottom, and so are the outlines down
// there.
const char kHead[] = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Changes</title>
<style>
body{font-family:sans-serif;margin:16px;color:#222}
.url{border-top:1px solid #ccc;padding:12px 0}
.pair{display:flex;gap:16px;flex-wrap:wrap}
figure{margin:0}
.shot{position:relative;width:)"
                     "320"
                     R"(px;max-height:)"
                     "480"
                     R"(px;overflow:hidden;border:1px solid #999}
.shot img{display:block;width:100%}
.region{position:absolute;outline:2px solid #dc0000}
pre{background:#f6f6f6;padding:6px;overflow-x:auto}
.add{color:#070;background:#e6ffe6}.del{color:#a00;background:#ffe6e6}
</style></head><body>
)";

// Reads at most 64 MiB (64 << 20 bytes); a file that cannot be opened counts as empty text.
QByteArray ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(qint64(64) << 20) : QByteArray();
}

QByteArray Percent(double value) {
    return QByteArray::number(value * 100.0, 'f', 3) + '%';
}

// The caption goes into the page as it stands, so it must already be valid HTML; source is escaped
// here. A null outlined draws the picture without regions.
void AppendPicture(QByteArray& page, const QString& source, const QByteArray& caption,
                   const ChangedUrl* outlined) {
    page += "<figure><div class=\"shot\">";
    if (source.isEmpty()) {
        page += "<p>No screenshot</p>";
    } else {
        page += "<img src=\"";
        AppendEscaped(page, source);
        page += "\" alt=\"\">";
    }
    const QSize size = outlined ? outlined->change.imageSize : QSize();
    // An empty size would make the divisions below divide by zero.
    if (outlined && !source.isEmpty() && !size.isEmpty()) {
        for (const QRect& r : outlined->change.regions) {
            // Left and width are shares of the picture's width, but top and height are pixels at
            // the shown scale, because a percentage would refer to the box's height, which may be
            // cut off. In a picture 1280 wide, a region at 320,640 of 640 x 64 gets left 25%, top
            // 160.0px, width 50% and height 16.0px.
            page += "<div class=\"region\" style=\"left:" + Percent(double(r.x()) / size.width()) +
                    ";top:" + QByteArray::number(double(r.y()) * kPictureWidth / size.width(), 'f', 1) +
                    "px;width:" + Percent(double(r.width()) / size.width()) + ";height:" +
                    QByteArray::number(double(r.height()) * kPictureWidth / size.width(), 'f', 1) +
                    "px\"></div>";
        }
    }
    page += "</div><figcaption>" + caption + "</figcaption></figure>";
}

// The first changed lines of the diff, with the lines around them, coloured.
void AppendExcerpt(QByteArray& page, const QByteArray& diff) {
    if (diff.isEmpty())
        return;
    page += "<pre>";
    int changed = 0;
    const QList<QByteArray> lines = diff.split('\n');
    // Starts at the third line, past the "---" and "+++" lines that head a unified diff and would
    // otherwise count as changes. Unchanged lines are shown but not counted, and the excerpt ends
    // right after the last changed line allowed.
    for (qsizetype n = 2; n < lines.size() && changed < kExcerptLines; ++n) {
        QByteArray line = lines[n];
        if (line.endsWith('\r'))
            line.chop(1);
        const char mark = line.isEmpty() ? ' ' : line[0];
        const char* kind = mark == '+' ? "add" : mark == '-' ? "del" : nullptr;
        if (kind) {
            ++changed;
            page += QByteArray("<span class=\"") + kind + "\">";
        }
        AppendEscapedUtf8(page, line);
        page += kind ? "</span>\n" : "\n";
    }
    page += "</pre>";
}

void AppendUrl(QByteArray& page, const QString& projectFolder, const ChangedUrl& url) {
    const QString keptFolder = url.keptFolder.isEmpty()
                                   ? QString()
                                   : UrlHistoryFolder(projectFolder, url.key) + u'/' + url.keptFolder;
    const QString before =
        keptFolder.isEmpty() ? QString() : KeptCaptureFile(keptFolder, "Screenshot", ".png");
    const QString after = CurrentCaptureFile(projectFolder, url.key, "Screenshot", ".png");
    const auto relative = [&](const QString& path) {
        // Cuts off the project folder and the slash after it: with "C:/p", "C:/p/x/a.png" becomes
        // "x/a.png". The page lies in that folder, so the link works from there. A path to no file
        // becomes empty, which AppendPicture shows as "No screenshot".
        return QFileInfo::exists(path) ? path.mid(projectFolder.size() + 1) : QString();
    };
    page += "<div class=\"url\"><h2>";
    AppendEscapedUtf8(page, url.title.isEmpty() ? url.url : url.title);
    page += "</h2><p><a href=\"";
    AppendEscaped(page, LinkTarget(QString::fromUtf8(url.url)));
    page += "\">";
    AppendEscapedUtf8(page, url.url);
    page += "</a><br>Captured ";
    AppendEscaped(page, IsoTimeOfStamp(url.captured));
    page += ": text +" + QByteArray::number(url.change.textAdded) + " / -" +
            QByteArray::number(url.change.textRemoved) + " lines, " +
            QByteArray::number(url.change.imageChange * 100.0, 'f', 2) + "% of the screenshot changed</p>";
    page += "<div class=\"pair\">";
    AppendPicture(page, relative(before), "Before", nullptr);
    AppendPicture(page, relative(after), "After, the changed regions outlined", &url);
    page += "</div>";
    // Without a kept folder there is no earlier text to compare with, so the excerpt is left out.
    if (!keptFolder.isEmpty())
        AppendExcerpt(page,
                      UnifiedLineDiff(ReadText(KeptCaptureFile(keptFolder, "Data", ".txt")),
                                      ReadText(CurrentCaptureFile(projectFolder, url.key, "Data", ".txt")),
                                      "before", "after"));
    page += "</div>\n";
}

} // namespace

QString ChangesPagePath(const QString& projectFolder) {
    return projectFolder + u'/' + QLatin1String(kChangesPageFile);
}

QByteArray ChangesPageHtml(const QString& projectFolder, const UpdateChanges& changes, bool historyOn) {
    QByteArray page(kHead);
    page += "<h1>Changes</h1><p>Update of ";
    AppendEscaped(page, changes.run);
    page += ": " + QByteArray::number(changes.compared) + " pages compared with their earlier capture.</p>\n";
    // History being off is reported first, so an empty list is not mistaken for an update that
    // changed nothing.
    if (!historyOn)
        page += "<p>The capture history is off: changes are not recorded.</p>\n";
    else if (changes.changed.isEmpty())
        page += "<p>No page changed</p>\n";
    for (const ChangedUrl& url : changes.changed)
        AppendUrl(page, projectFolder, url);
    page += "</body></html>\n";
    return page;
}

bool WriteChangesPage(const QString& projectFolder, const UpdateChanges& changes, bool historyOn) {
    QSaveFile file(ChangesPagePath(projectFolder));
    const QByteArray page = ChangesPageHtml(projectFolder, changes, historyOn);
    // QSaveFile puts the new page in place only at commit. When opening or writing fails, commit
    // is not reached and an earlier page stays as it was.
    return file.open(QIODevice::WriteOnly) && file.write(page) == page.size() && file.commit();
}

} // namespace lumora
