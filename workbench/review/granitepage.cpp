// The "Gray Granite" review: a framed block per URL with its icon and title, its thumbnail and
// text, a column of the page's links beside them, and its address below.

#include "common/fixedtext.h"
#include "common/urltext.h"
#include "workbench/review/excerpt.h"
#include "workbench/review/pageframe.h"
#include "workbench/review/reviewpages.h"
#include "workbench/review/reviewstyle.h"
#include "workbench/review/reviewtext.h"

namespace lumora {

namespace {

// The seven pieces make up one style element: this one opens it and kStyleSheet7 closes it, so
// PageStart has to pass them all in number order.
constexpr char kStyleSheet1[] =
    "<style type=\"text/css\"> p { margin-right: 8px; margin-top:6px; margin-bottom: 2px; font-size:13; "
    "font-family:arial; color:dimgray; text-align:justify; }\r\n"
    "p.title { color:black; margin-top:2px; }\r\n";
constexpr char kStyleSheet2[] = "a { font-size:13; font-family:arial; text-align:left; }\r\n"
                                "a:hover { color:#FF8040 }\r\n"
                                "h3 { font-size:14; }\r\n";
constexpr char kStyleSheet3[] =
    "img.small { width:16px; height:16px; margin-left:7px; margin-right:7px; margin-top:2px; }\r\n"
    "img.big { width:200px; height:160px; border:1px solid #B0B0B0; text-align:left; margin-right:8px; "
    "margin-top:8px; margin-bottom:8px; }\r\n";
constexpr char kStyleSheet4[] =
    "td.left { width:687px; height:22px; background-color:#D0D7D9; border-color:#97A6AA; "
    "border-bottom-style:solid; border-bottom-width:1px; }\r\n"
    "td.left2 { width:687px; height:157px; background-color:#F5F5F5; }\r\n"
    "td.left3 { width:687px; height:22px; background-color:#F5F5F5; border-color:#CECECE; "
    "border-bottom-style:solid; border-bottom-width:1px; vertical-align:top; }\r\n";
constexpr char kStyleSheet5[] = "td.mid { width:8px; height:22px; background-color:#FFFFFF; }\r\n"
                                "td.mid2 { width:8px; height:157px; background-color:#FFFFFF; }\r\n"
                                "td.mid3 { width:8px; height:22px; background-color:#FFFFFF; }\r\n";
constexpr char kStyleSheet6[] =
    "td.right { width:212px; height:22px; background-color:#DED4C4; border-color:#C0AD8D; "
    "border-bottom-style:solid; border-bottom-width:1px; }\r\n"
    "td.right2 { width:212px; height:0px; background-color:#EBEBEB; text-align:left; vertical-align:top; "
    "border-color:#C0C0C0; border-bottom-style:solid; border-bottom-width:1px; }\r\n"
    "td.right3 { width:212px; height:22px; background-color:#F5F5F5; border-color:#C0C0C0; "
    "border-bottom-style:solid; border-bottom-width:1px; }\r\n";
constexpr char kStyleSheet7[] =
    "div.list { width:212px; height:100%; background-color:#EBEBEB; padding-right:8px; padding-left:8px; "
    "padding-top:8px; padding-bottom:8px; overflow:auto; overflow-x:hidden;}\r\n"
    "</style>\r\n";

// Counted in characters, so a surrogate pair is one, and before escaping: a title of 81 characters
// shows as its first 80 and three dots.
constexpr qsizetype kTitleLength = 80;
constexpr qsizetype kLinkTextLength = 90;
constexpr qsizetype kPlainExcerptLength = 650;
constexpr qsizetype kFormattedExcerptLength = 1200;

QByteArray PageStart(const QString& projectTitle) {
    // The 3 stands for the left, middle and right cells of an item's rows, which the heading row
    // has to span.
    return ReviewPageStart(
        projectTitle,
        {kStyleSheet1, kStyleSheet2, kStyleSheet3, kStyleSheet4, kStyleSheet5, kStyleSheet6, kStyleSheet7},
        ReviewBodyStart(3));
}

void AppendHeadRow(QByteArray& page, ReviewItem& item) {
    const ReviewFiles& files = item.files();
    if (files.iconExists) {
        page += "<tr>\r\n<td class=left><img class=small align=\"left\" alt=\"\" src=\"";
        AppendEscaped(page, files.icon);
        page += "\"><p class=title><b>";
    } else {
        page += "<tr>\r\n<td class=left><p class=title><b>&nbsp;";
    }
    // The title is cut first and escaped afterwards, so the cut can't land inside an entity and
    // the limit counts what the reader sees.
    AppendEscaped(page, CutWithEllipsis(item.title(), kTitleLength));
    page += "</b></p></td>\r\n<td class=mid></td>\r\n"
            "<td class=right><p><b>&nbsp;Links:</b></p></td></tr>\r\n";
}

// The inside of the anchor of a link line ("address">text<), its address and text escaped; false
// and nothing appended for a line without that form or with a script address.
bool AppendLinkAnchor(QByteArray& page, QByteArrayView line) {
    const QByteArrayView link = TrimValue(line);
    // Four bytes are the shortest accepted form: two quotes, > and <, which is an empty address
    // with an empty text.
    if (link.size() < 4 || !link.startsWith('"') || !link.endsWith('<'))
        return false;
    // The first quote followed by > ends the address; a later one belongs to the text. For "a">b<,
    // 6 bytes long, close is 2, the address is the 1 byte at offset 1 and the text the 5 - 4 = 1
    // byte at offset 4.
    const qsizetype close = link.indexOf("\">", 1);
    if (close < 0 || close + 2 > link.size() - 1)
        return false;
    const QByteArrayView address = link.sliced(1, close - 1);
    const QByteArrayView text = link.sliced(close + 2, link.size() - 1 - (close + 2));
    // Has to stay ahead of the appends below, since a false result promises an unchanged page.
    if (IsScriptAddress(address))
        return false;
    page += '"';
    AppendEscapedUtf8(page, address);
    page += "\">";
    AppendEscapedUtf8(page, text);
    // The final < is left open for the caller, whose /a> completes the closing tag.
    page += '<';
    return true;
}

void AppendLinkLine(QByteArray& page, QByteArrayView line) {
    // The start of the line is written before the anchor is known to be valid. If it is rejected,
    // the page is cut back to this length, so that no half link remains.
    const qsizetype start = page.size();
    page += "<div><a href=";
    if (AppendLinkAnchor(page, line))
        page += "/a><br></div>\r\n";
    else
        page.truncate(start);
}

void AppendBodyRow(QByteArray& page, ReviewItem& item) {
    const ReviewFiles& files = item.files();
    if (files.thumbnailExists) {
        page += "<tr>\r\n<td class=left2><a href=\"";
        AppendEscaped(page, files.screenshot);
        page += "\"><img class=big align=\"left\" alt=\"\" src=\"";
        AppendEscaped(page, files.thumbnail);
        page += "\"></a><p>";
        // The plain excerpt is bare text and must be escaped here, while the formatted one below
        // is already HTML and would show its tags if escaped.
        AppendEscaped(page, item.plainExcerpt(kPlainExcerptLength));
    } else {
        page += "<tr>\r\n<td class=left2><p>";
        page += item.formattedExcerpt(kFormattedExcerptLength);
    }
    // The link cell spans two rows, so AppendFootRow has to follow directly and writes only the
    // left and middle cells.
    page += "</p></td>\r\n<td class=mid2><p>&nbsp;&nbsp;<br></p></td>\r\n"
            "<td class=right2 rowspan=\"2\">\r\n<div class=list>";
    const QByteArray& links = item.outline().links;
    // Walks the lines as views into the outline that item keeps, without copying them. For a, line
    // feed, b the slices are bytes 0 to 1 and 2 to 3, then start becomes 4 and the loop ends.
    // Empty links give no pass, and AppendLinkAnchor refuses a blank line.
    for (qsizetype start = 0; start < links.size();) {
        qsizetype end = links.indexOf('\n', start);
        if (end < 0)
            end = links.size();
        AppendLinkLine(page, QByteArrayView(links).sliced(start, end - start));
        start = end + 1;
    }
    page += "</div></td>\r\n</tr>\r\n";
}

void AppendFootRow(QByteArray& page, const ReviewRow& row) {
    page += "<tr><td class=left3><a href=\"";
    // A script address leaves the href empty, yet the address still appears as the link's text.
    // Other addresses go into the href whole; only the shown text is cut.
    AppendEscaped(page, LinkTarget(row.url));
    page += "\">";
    AppendEscaped(page, CutWithEllipsis(row.url, kLinkTextLength));
    page += "</a></td>\r\n<td class=mid3></td>\r\n</tr>\r\n";
}

constexpr char kSpacerRow[] = "<tr><td height=\"19\" bgcolor=\"#FFFFFF\" width=\"687\"></td>\r\n"
                              "<td height=\"19\" bgcolor=\"#FFFFFF\" width=\"11\"></td>\r\n"
                              "<td height=\"19\" width=\"212\" bgcolor=\"#FFFFFF\"></td>\r\n"
                              "</tr>\r\n";

void AppendItem(QByteArray& page, ReviewItem& item, qsizetype) {
    AppendHeadRow(page, item);
    AppendBodyRow(page, item);
    AppendFootRow(page, item.row());
    page += kSpacerRow;
}

QByteArray PageEnd(qsizetype) {
    return kReviewPageEnd;
}

} // namespace

std::optional<QByteArray> GraniteLinkAnchor(QByteArrayView line) {
    QByteArray anchor;
    if (!AppendLinkAnchor(anchor, line))
        return std::nullopt;
    return anchor;
}

// Gets external linkage from the extern declaration in reviewstyle.h. Without it a const at
// namespace scope would be local to this file, and the style table in reviewpages.cpp could not
// link to it.
const ReviewStyle kGrayGraniteStyle{"preview3.html", PageStart, AppendItem, PageEnd};

} // namespace lumora
