/*
 * Decides which image files a capture makes and which grab of the view may stand as the page's
 * picture. GrabChoice takes the grabs in turn: offer judges one taken after further frames,
 * offerAgain a repeat taken in between, and once a grab is chosen it stays. Both rest on
 * IsTrustedGrab and ShowsWantedLayout, which in turn scan pixels for a single colour. PlanCapture
 * and ShiftCopy keep no state and stand apart from that choice.
 */
#include "worker/captureplan.h"

#include "common/loadcommand.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace lumora {

namespace {

// Spaces around the number are allowed; text that is no number gives 0.
int DecimalOrZero(const QByteArray& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

QString ScreenshotExtension(const QByteArray& format) {
    if (format == "PNG")
        return QStringLiteral(".png");
    if (format == "BMP24" || format == "BMP16")
        return QStringLiteral(".bmp");
    return QStringLiteral(".jpg");
}

QImage ShiftCopy(const QImage& render) {
    const QImage source = render.convertToFormat(QImage::Format_RGB888);
    QImage output(source.size(), QImage::Format_RGB888);
    const int width = source.width();
    const int height = source.height();
    // Also covers an output that could not be allocated, before any line of it is written.
    if (output.isNull() || width == 0 || height == 0)
        return output;
    constexpr int kShift = 2;
    for (int y = 0; y < height; ++y) {
        // Rows past the end are held at the last one: at height 100, output row 96 reads row 98,
        // and rows 97 to 99 all read row 99.
        const uchar* in = source.constScanLine(std::min(y + kShift, height - 1));
        uchar* out = output.scanLine(y);
        const int copied = std::max(width - kShift, 0);
        // At width 100, 98 pixels are copied from column 2 on, and columns 98 and 99 then repeat
        // column 99. At width 1 nothing is copied here, and the min keeps the source pointer
        // inside the line.
        std::memcpy(out, in + 3 * std::min(kShift, width - 1), size_t(3) * size_t(copied));
        for (int x = copied; x < width; ++x)
            std::memcpy(out + 3 * x, in + 3 * (width - 1), 3);
    }
    return output;
}

namespace {

// The image's pixels as 32-bit words that are equal exactly when their colours are, under the mask:
// a grab of the view is in such a format already and is not copied.
struct ComparablePixels {
    explicit ComparablePixels(const QImage& image)
        : pixels(image.format() == QImage::Format_RGB32 ||
                         image.format() == QImage::Format_ARGB32_Premultiplied
                     ? image
                     : image.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
          // The top byte of an RGB32 pixel means nothing.
          mask(pixels.format() == QImage::Format_RGB32 ? 0x00ffffffu : 0xffffffffu) {}
    const QRgb* line(int y) const { return reinterpret_cast<const QRgb*>(pixels.constScanLine(y)); }

    // Must stay declared before mask, whose initial value is worked out from the format of pixels.
    QImage pixels;
    QRgb mask;
};

// Whether every pixel of the image inside the given rectangles has one colour; false when the
// rectangles hold no pixel of the image.
bool IsUniformArea(const QImage& image, std::initializer_list<QRect> areas) {
    const ComparablePixels comparable(image);
    const QRgb mask = comparable.mask;
    // One colour for all rectangles together: two areas that are each plain but differ from each
    // other are not uniform.
    std::optional<QRgb> first;
    for (const QRect& area : areas) {
        // An area with no pixel in the image gives an empty rectangle whose bottom lies above its
        // top, so the loop skips it and first stays unset.
        const QRect inside = area.intersected(comparable.pixels.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const QRgb* line = comparable.line(y);
            if (!first)
                first = line[inside.left()] & mask;
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if ((line[x] & mask) != *first)
                    return false;
            }
        }
    }
    return first.has_value();
}

} // namespace

bool IsUniformImage(const QImage& image) {
    return !image.isNull() && IsUniformArea(image, {image.rect()});
}

bool IsTrustedGrab(const QImage& grab, bool viewHasContent, bool uniform) {
    return !grab.isNull() && !(viewHasContent && uniform);
}

bool IsTrustedGrab(const QImage& grab, bool viewHasContent) {
    // The grab is scanned only where its uniformity counts.
    return IsTrustedGrab(grab, viewHasContent, viewHasContent && IsUniformImage(grab));
}

bool ShowsWantedLayout(const QImage& grab, QSize earlierSize, QSize wantedSize) {
    if (grab.isNull() || !earlierSize.isValid() || wantedSize.isEmpty() || grab.size() != wantedSize)
        return false;
    // With the size unchanged, no frame of another layout can be showing.
    if (earlierSize == wantedSize)
        return true;
    if (earlierSize.width() > wantedSize.width() || earlierSize.height() > wantedSize.height())
        return false;
    // What the view grew by: the columns right of the earlier frame and the rows below it.
    const QRect right(earlierSize.width(), 0, wantedSize.width() - earlierSize.width(), wantedSize.height());
    // Grown from 800x600 to 1024x768, right covers 224 columns from x = 800 and below covers 168
    // rows from y = 600. The corner they share is scanned twice, which does not alter the answer.
    // If only one side grew, the other rectangle is empty.
    const QRect below(0, earlierSize.height(), wantedSize.width(),
                      wantedSize.height() - earlierSize.height());
    return !IsUniformArea(grab, {right, below});
}

bool GrabChoice::offer(const QImage& grab, bool viewHasContent) {
    return offer(grab, viewHasContent, IsUniformImage(grab));
}

// Each offer starts afresh with offerAgain, whose allowance is granted again only at the end.
bool GrabChoice::offer(const QImage& grab, bool viewHasContent, bool uniform) {
    if (!chosen_.isNull())
        return true;
    viewHasContent_ = viewHasContent;
    grabsAgainLeft_ = 0;
    // Forgetting previous_ means that only two trusted grabs in direct succession can confirm each
    // other. The count in trusted_ is kept.
    if (!IsTrustedGrab(grab, viewHasContent, uniform)) {
        previous_ = QImage();
        return false;
    }
    // The counter rises only for grabs equal to the earlier frame. The first three are turned down
    // without counting as trusted; the fourth goes on to the ordinary rules below, where it may
    // still need the next grab to confirm it.
    if (isEarlierFrame(grab) && ++earlierFrameOffers_ < kMostTrustedGrabs) {
        previous_ = QImage();
        return false;
    }
    ++trusted_;
    // On an animated page whose grabs all differ and leave doubt, the first three are passed over
    // and the fourth stands, as trusted_ reaches kMostTrustedGrabs.
    if (ShowsWantedLayout(grab, earlierSize_, wantedSize_) || (!previous_.isNull() && grab == previous_) ||
        trusted_ >= kMostTrustedGrabs) {
        chosen_ = grab;
        return true;
    }
    previous_ = grab;
    // Only after the view grew can a later grab tell the new frame from the earlier one.
    const bool grew = earlierSize_.isValid() && earlierSize_ != wantedSize_ &&
                      earlierSize_.width() <= wantedSize_.width() &&
                      earlierSize_.height() <= wantedSize_.height();
    if (grew)
        grabsAgainLeft_ = kMostGrabsAgain;
    return false;
}

// Leaves previous_ and trusted_ alone, so a repeat neither confirms a grab nor brings the limit of
// trusted grabs nearer. A rejected repeat still uses up one of the three tries.
bool GrabChoice::offerAgain(const QImage& grab) {
    if (!chosen_.isNull())
        return true;
    if (grabsAgainLeft_ <= 0)
        return false;
    --grabsAgainLeft_;
    if (!IsTrustedGrab(grab, viewHasContent_) || !ShowsWantedLayout(grab, earlierSize_, wantedSize_) ||
        isEarlierFrame(grab))
        return false;
    chosen_ = grab;
    grabsAgainLeft_ = 0;
    return true;
}

// For the key "ab12" and the format "PNG", the screenshot is Screenshot/ab12.png and the thumbnail
// Screenshot/ab12.jpg under the project folder.
CapturePlan PlanCapture(const LoadCommand& command) {
    CapturePlan plan;
    const QString folder =
        QString::fromUtf8(command.projectFolder) + u"/Screenshot/" + QString::fromUtf8(command.urlKey);
    if (command.screenshotFormat != "0") {
        plan.screenshotFile = folder + ScreenshotExtension(command.screenshotFormat);
        plan.screenshotSize =
            QSize(DecimalOrZero(command.screenshotWidth), DecimalOrZero(command.screenshotHeight));
    }
    if (command.thumbnailFormat != "0")
        plan.thumbnailFile = folder + u".jpg";
    // These are all the extensions that ScreenshotExtension can answer, the thumbnail's among
    // them. A new one has to be added here too, or an earlier capture's image would be missed.
    for (const char* extension : {".png", ".bmp", ".jpg"})
        plan.earlierFiles.append(folder + QLatin1String(extension));
    return plan;
}

} // namespace lumora
