#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace lumora {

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

} // namespace lumora
