#pragma once

#include <QPoint>
#include <QRect>
#include <algorithm>

namespace lumora {

// A saved top-left corner of the window is brought inside the screen's available area (the screen
// without its panels): never above its top or left of its left edge, so that the title bar can
// always be reached and the window moved. An invalid area changes nothing.
inline QPoint InsideAvailableArea(QPoint topLeft, const QRect& available) {
    if (!available.isValid())
        return topLeft;
    return {std::max(topLeft.x(), available.left()), std::max(topLeft.y(), available.top())};
}

} // namespace lumora
