// The "Simple" review: one item per URL under each other, numbered, with its icon and link, its
// thumbnail and the excerpt of its text.

#include "common/urltext.h"
#include "workbench/review/excerpt.h"
#include "workbench/review/pageframe.h"
#include "workbench/review/reviewstyle.h"
#include "workbench/review/reviewtext.h"

namespace lumora {

namespace {

constexpr char kStyleSheet[] =
    "<style type=\"text/css\">p,h3 { margin-top:2px; margin-bottom: 2px; font-size:13; font-family:arial; "
    "color:dimgray; text-align: justify; }\r\n"
    "h3 { font-size:14; }\r\n"
    "img.small { text-align:left; width:18px; height:18px; border:3px; margin-left:0px; margin-right:4px; "
    "vertical-align:top;}\r\n"
    "img.big { width:200px; height:154px; text-align:left; margin-left:0px; margin-right:8px; "
    "margin-top:2px; margin-bottom:2px; border-color:#C0C0C0; border-style:solid; border-width:1px; }\r\n"
    "a:hover { color:#FF8040 }\r\n"
    "</style>\r\n";

// Limits count characters before escaping, and the three dots come on top: a title of 111
// characters shows its first 110 plus "...", 113 in all.
constexpr qsizetype kTitleLength = 110;
constexpr qsizetype kLinkTextLength = 120;
constexpr qsizetype kPlainExcerptLength = 1000;
constexpr qsizetype kFormattedExcerptLength = 1500;

QByteArray PageStart(const QString& projectTitle) {
    return ReviewPageStart(projectTitle, {kStyleSheet}, ReviewBodyStart(1));
}

// Writes one table row for the item and an empty row as a gap. Title and link text are cut first
// and escaped afterwards, so "&" counts as one character and its entity is never cut in half.
void AppendItem(QByteArray& page, ReviewItem& item, qsizetype index) {
    const ReviewRow& row = item.row();
    const ReviewFiles& files = item.files();
    page += "<tr><td><h3>";
    page += QByteArray::number(index + 1);
    page += ". <b>";
    AppendEscaped(page, CutWithEllipsis(item.title(), kTitleLength));
    page += "</b></h3>\r\n";

    // Both branches stop inside an open href attribute, which the shared code below fills and
    // closes; a change to one branch must keep that state.
    if (files.iconExists) {
        page += "<p><img class=small alt=\"\" src=\"";
        AppendEscaped(page, files.icon);
        page += "\"><a href=\"";
    } else {
        page += "<p><a href=\"";
    }
    // A script address gives an empty target here, while the link text below still shows the
    // address.
    AppendEscaped(page, LinkTarget(row.url));
    page += "\">";
    AppendEscaped(page, CutWithEllipsis(row.url, kLinkTextLength));
    page += "</a></p>\r\n";

    if (files.thumbnailExists) {
        page += "<p><a href=\"";
        AppendEscaped(page, files.screenshot);
        page += "\"><img class=big align=\"left\" alt=\"\" src=\"";
        AppendEscaped(page, files.thumbnail);
        page += "\"></a></p>\r\n<p>";
        AppendEscaped(page, item.plainExcerpt(kPlainExcerptLength));
    } else {
        page += "<p>";
        // Appended as it is, unlike the plain excerpt above, so formattedExcerpt has to return
        // finished page markup.
        page += item.formattedExcerpt(kFormattedExcerptLength);
    }
    page += "</p></td></tr>\r\n<tr><td><br></td></tr>\r\n";
}

// The argument is unused because the closing text is the same constant for any value; it stays to
// fit the function type kSimpleStyle needs.
QByteArray PageEnd(qsizetype) {
    return kReviewPageEnd;
}

} // namespace

const ReviewStyle kSimpleStyle{"preview1.html", PageStart, AppendItem, PageEnd};

} // namespace lumora
