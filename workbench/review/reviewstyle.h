#pragma once

#include "workbench/review/reviewitem.h"

#include <QByteArray>
#include <QString>

// How each style writes its page: the frame up to the first item, one item per URL row, and what
// follows the last item. The page generators run these for one page or for all three at once.
namespace lumora {

struct ReviewStyle {
    const char* fileName;
    QByteArray (*pageStart)(const QString& projectTitle);
    // index: the row's 0-based position in display order.
    void (*appendItem)(QByteArray& page, ReviewItem& item, qsizetype index);
    QByteArray (*pageEnd)(qsizetype itemCount);
};

extern const ReviewStyle kSimpleStyle;
extern const ReviewStyle kGalleryStyle;
extern const ReviewStyle kGrayGraniteStyle;

} // namespace lumora
