#pragma once

#include <QByteArray>
#include <QString>
#include <initializer_list>

// The frame every review page shares: document type, head with title and style sheet, the body
// start of the style, and after the items the end piece. Lines end with CR LF.
namespace lumora {

// The body start of the styles: the page table and its heading row, spanning the given number of
// columns.
QByteArray ReviewBodyStart(int columns);

// Everything up to the first item: the frame's head with the title escaped, the style sheet's
// pieces one after the other, then the body start.
QByteArray ReviewPageStart(const QString& projectTitle, std::initializer_list<const char*> styleSheet,
                           const QByteArray& bodyStart);

// What closes every page, with the line break that ends its last line.
inline constexpr char kReviewPageEnd[] = "</table>\r\n</div>\r\n</body>\r\n</html>\r\n";

} // namespace lumora
