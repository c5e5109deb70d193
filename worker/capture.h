#pragma once

#include "worker/captureplan.h"

#include <QImage>
#include <QSize>
#include <functional>

namespace lumora {

class BrowserControl;
class JobWait;

// The view of the browser as it is painted now, at the given layout size: resizes the widget
// that holds the browser, waits until the page has been laid out for that size and a frame of
// that layout has been painted (at most limitMs), and grabs it as a 24-bit image of exactly that
// size. A null image when the browser draws nothing.
using ResizeView = std::function<void(QSize)>;
QImage DrawView(BrowserControl& browser, const ResizeView& resize, QSize size, const JobWait& wait,
                int limitMs);

// The browser has its scroll bars hidden before the page loads.
// Writes the screenshot and the thumbnail of the loaded page as planned. Older files of the same
// names are deleted first, so a failed capture leaves no stale image. True when both were asked
// for and both exist afterwards.
bool CaptureImages(BrowserControl& browser, const ResizeView& resize, const CapturePlan& plan,
                   const JobWait& wait);

} // namespace lumora
