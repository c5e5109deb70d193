#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace lumora {

struct LoadCommand;

// The file extension of a screenshot in the given format: ".png" for "PNG", ".bmp" for "BMP24"
// and "BMP16", ".jpg" for anything else but "0" (which asks for no screenshot).
QString ScreenshotExtension(const QByteArray& format);

// Output pixel (x, y) is render pixel (x + 2, y + 2): the view's own two-pixel frame is left out.
// The two rightmost columns and two bottom rows, which have no source pixel, repeat the last
// copied column and row. The output is a 24-bit image of the render's size.
QImage ShiftCopy(const QImage& render);

// True when every pixel of the image has the colour of its first pixel; false for a null image.
bool IsUniformImage(const QImage& image);

// Whether a grab of the view may stand as the page's picture. A grab of one uniform colour while
// the view shows text or images is a frame that the engine has not painted yet; a page that really
// shows nothing (an empty body) is uniform and stands.
bool IsTrustedGrab(const QImage& grab, bool viewHasContent);

// Chooses the grab that stands as the page's picture from the grabs taken one after another, each
// after further painted frames. A frame the engine reports as painted may reach the view a little
// later (the view still shows the frame before the resize), so a grab stands once the next one is
// the same; a page that never holds still (an animation) gets its latest trusted grab after
// kMostTrustedGrabs of them. Grabs that cannot be trusted (IsTrustedGrab) never stand.
class GrabChoice {
public:
    static constexpr int kMostTrustedGrabs = 4;

    // Offers the next grab; true when a grab has been chosen (this one or the one before).
    bool offer(const QImage& grab, bool viewHasContent);
    const QImage& chosen() const { return chosen_; }

private:
    QImage previous_;
    QImage chosen_;
    int trusted_ = 0;
};

inline constexpr QSize kThumbnailLayoutSize{1024, 768};
inline constexpr QSize kThumbnailSize{250, 187};
inline constexpr int kThumbnailJpegQuality = 85;

// Where the captured images go and at which sizes.
struct CapturePlan {
    QString screenshotFile; // empty: no screenshot
    QSize screenshotSize;
    QString thumbnailFile; // empty: no thumbnail
    // Every image name of the URL key, whatever this capture asks for: an earlier capture may have
    // left any of them.
    QStringList earlierFiles;
};

// The plan for a command: the screenshot and thumbnail names under the project's Screenshot
// folder, named after the URL key.
CapturePlan PlanCapture(const LoadCommand& command);

} // namespace lumora
