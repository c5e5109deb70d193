#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

namespace lumora {

class BrowserControl;
class JobWait;
struct LoadCommand;

// The file extension of a screenshot in the given format: ".png" for "PNG", ".bmp" for "BMP24"
// and "BMP16", ".jpg" for anything else but "0" (which asks for no screenshot).
QString ScreenshotExtension(const QByteArray& format);

// Output pixel (x, y) is render pixel (x + 2, y + 2): the view's own two-pixel frame is left out.
// The two rightmost columns and two bottom rows, which have no source pixel, repeat the last
// copied column and row. The output is a 24-bit image of the render's size.
QImage ShiftCopy(const QImage& render);

inline constexpr QSize kThumbnailLayoutSize{1024, 768};
inline constexpr QSize kThumbnailSize{250, 187};
inline constexpr int kThumbnailJpegQuality = 85;

// Where the captured images go and at which sizes.
struct CapturePlan {
    QString screenshotFile; // empty: no screenshot
    QSize screenshotSize;
    QString thumbnailFile; // empty: no thumbnail
};

// The plan for a command: the screenshot and thumbnail names under the project's Screenshot
// folder, named after the URL key.
CapturePlan PlanCapture(const LoadCommand& command);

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
