/*
 * Builds the HTML that comes before a page's first item, where ReviewPageStart leaves the head
 * open for the given body start to close, and the table opened by ReviewBodyStart stays open for
 * the item rows until kReviewPageEnd.
 */
#include "workbench/review/pageframe.h"

#include "workbench/review/reviewtext.h"

namespace lumora {

QByteArray ReviewBodyStart(int columns) {
    return "</head>\r\n<body bgcolor=\"#FFFFFF\">\r\n<div align=\"center\">\r\n"
           "<table border=\"0\" width=\"910\" cellspacing=\"0\" cellpadding=\"0\" bgcolor=\"#FFFFFF\">\r\n"
           "<tr><td colspan=\"" +
           QByteArray::number(columns) +
           "\" bgcolor=\"#FFFFFF\" align=\"left\"><h3 align=\"left\" style=\"margin-bottom:8px; "
           "font-size:15px; font-family:arial; color:dimgray\">Varnel Lumora</h3></td></tr>\r\n";
}

QByteArray ReviewPageStart(const QString& projectTitle, std::initializer_list<const char*> styleSheet,
                           const QByteArray& bodyStart) {
    QByteArray page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
                      "<html>\r\n"
                      "<head>\r\n"
                      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                      "<title>";
    AppendEscaped(page, projectTitle);
    page += "</title>\r\n";
    // The pieces go in unescaped and unwrapped, so the caller's list must bring its own opening
    // and closing style tags.
    for (const char* piece : styleSheet)
        page += piece;
    page += bodyStart;
    return page;
}

} // namespace lumora
