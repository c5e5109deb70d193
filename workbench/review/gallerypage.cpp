// The "Gallery" review: a grid of thumbnails, five to a table row, each with a two-line title
// that links to the page and the text excerpt as the image's tooltip.

#include "common/urltext.h"
#include "workbench/review/excerpt.h"
#include "workbench/review/pageframe.h"
#include "workbench/review/reviewpages.h"
#include "workbench/review/reviewstyle.h"
#include "workbench/review/reviewtext.h"

namespace lumora {

namespace {

constexpr char kStyleSheet1[] =
    "<style type=\"text/css\">p { margin-top:2px; margin-bottom:2px; font-size:13; font-family:arial; "
    "color:dimgray; text-align: center; }\r\n";
constexpr char kStyleSheet2[] = "a:hover { color:#FF8040 }\r\n"
                                "img { width:186px; height:140px; border:1px solid #C0C0C0; margin-left:4px; "
                                "margin-right:4px; }\r\n"
                                "</style>\r\n";

constexpr qsizetype kTitleLineLength = 28;
constexpr qsizetype kColumns = 5;
constexpr qsizetype kTooltipLength = 1000;

// One line of the title from the front of the rest, which loses what the line took.
QString TakeTitleLine(QStringView& rest) {
    const QStringView head = FirstCharacters(rest, kTitleLineLength);
    if (head.size() == rest.size()) {
        const QString line = TrimSpacesAndControls(rest).toString();
        rest = {};
        return line;
    }
    const qsizetype space = head.lastIndexOf(u' ');
    if (space < 0) {
        rest = rest.sliced(head.size());
        return head.toString();
    }
    const QString line = TrimSpacesAndControls(rest.first(space)).toString();
    rest = rest.sliced(space + 1);
    return line;
}

QByteArray PageStart(const QString& projectTitle) {
    return ReviewPageStart(projectTitle, {kStyleSheet1, kStyleSheet2}, ReviewBodyStart(1));
}

void AppendCell(QByteArray& page, ReviewItem& item, qsizetype index) {
    const ReviewRow& row = item.row();
    const ReviewFiles& files = item.files();
    const GalleryTitle lines = SplitGalleryTitle(item.title());

    if (index % kColumns == 0)
        page += "<tr>";
    page += "<td><p><a href=\"";
    AppendEscaped(page, files.screenshot);
    page += "\"><img src=\"";
    AppendEscaped(page, files.thumbnail);
    page += "\" alt=\"";
    AppendEscaped(page, item.plainExcerpt(kTooltipLength));
    page += "\"></a><br><a href=\"";
    AppendEscaped(page, LinkTarget(row.url));
    page += "\">";
    AppendEscaped(page, lines.line1);
    page += "<br>";
    AppendEscaped(page, lines.line2);
    page += "</a><br><br></p></td>\r\n";
    if (index % kColumns == kColumns - 1)
        page += "</tr>\r\n";
}

// A row that the last cell left open is closed before the frame's end.
QByteArray PageEnd(qsizetype itemCount) {
    return itemCount % kColumns == 0 ? QByteArray(kReviewPageEnd) : "</tr>\r\n" + QByteArray(kReviewPageEnd);
}

} // namespace

GalleryTitle SplitGalleryTitle(QStringView title) {
    QStringView rest = title;
    GalleryTitle lines;
    lines.line1 = FirstCharacters(TakeTitleLine(rest), kTitleLineLength).toString();
    lines.line2 = FirstCharacters(TakeTitleLine(rest), kTitleLineLength).toString();
    return lines;
}

const ReviewStyle kGalleryStyle{"preview2.html", PageStart, AppendCell, PageEnd};

} // namespace lumora
