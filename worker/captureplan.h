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
// The same for a grab whose uniformity (IsUniformImage) the caller has found already.
bool IsTrustedGrab(const QImage& grab, bool viewHasContent, bool uniform);

// Whether a grab shows, beyond doubt, a frame the view painted at the wanted size after it had
// the earlier one. For a while after a resize the view still shows its earlier frame: grown, the
// grab is that frame with the rest of the view in one colour; shrunk, it is that frame cut off,
// and nothing in the grab tells it apart. So a grab is beyond doubt when it has the wanted size and
// the view either kept its size or only grew, and then the part it grew by is not one uniform
// colour. An invalid earlier size (not known) leaves every grab in doubt.
bool ShowsWantedLayout(const QImage& grab, QSize earlierSize, QSize wantedSize);

// Chooses the grab that stands as the page's picture from the grabs taken one after another, each
// after further painted frames. A trusted grab (IsTrustedGrab) that shows the wanted layout beyond
// doubt (ShowsWantedLayout) stands at once. Any other frame the engine reports as painted may still
// be the view's earlier one (the view shows the frame before the resize a little longer), so it
// stands once the next grab is the same; a page that never holds still (an animation) gets its
// latest trusted grab after kMostTrustedGrabs of them. Grabs that cannot be trusted never stand.
class GrabChoice {
public:
    static constexpr int kMostTrustedGrabs = 4;
    static constexpr int kMostGrabsAgain = 3;

    // Without the sizes, every grab waits for the next one to confirm it.
    GrabChoice() = default;
    // The grabs are of a view resized from earlierSize to wantedSize.
    GrabChoice(QSize earlierSize, QSize wantedSize) : earlierSize_(earlierSize), wantedSize_(wantedSize) {}

    // The grab taken at once after the resize, when the view can show only its earlier frame
    // (padded, or stretched to the new size). A later grab that is the same picture is that frame
    // still, however the page answers: it is not taken until kMostTrustedGrabs of them have come
    // (a page that really looks the same at both sizes, a blank one say).
    void setEarlierFrame(const QImage& grab) { earlierFrame_ = grab; }
    // Offers the next grab; true when a grab has been chosen (this one or the one before).
    bool offer(const QImage& grab, bool viewHasContent);
    // The same for a grab whose uniformity (IsUniformImage) the caller has found already.
    bool offer(const QImage& grab, bool viewHasContent, bool uniform);
    // Whether the last grab offered was trusted but may be the view's earlier frame (the view grew
    // and the grab did not stand), and it has been taken again fewer than kMostGrabsAgain
    // times. The new frame often reaches the view a few milliseconds later, so the grab is worth
    // taking again before further frames are painted.
    bool mayShowEarlierFrame() const { return grabsAgainLeft_ > 0; }
    // Offers such a grab taken again, with no further frames asked for since the last offer: it
    // stands only when it is trusted (by the last offer's word on the view's content) and shows the
    // wanted layout beyond doubt, and it confirms no other grab. True when a grab has been chosen.
    bool offerAgain(const QImage& grab);
    const QImage& chosen() const { return chosen_; }

private:
    // Whether the grab is the picture taken at once after the resize (setEarlierFrame).
    bool isEarlierFrame(const QImage& grab) const { return !earlierFrame_.isNull() && grab == earlierFrame_; }

    QSize earlierSize_;
    QSize wantedSize_;
    QImage previous_;
    QImage chosen_;
    QImage earlierFrame_;
    int trusted_ = 0;
    int earlierFrameOffers_ = 0;
    bool viewHasContent_ = false;
    int grabsAgainLeft_ = 0;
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
