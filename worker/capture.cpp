#include "worker/capture.h"

#include "browser/browsercontrol.h"
#include "common/imageresample.h"
#include "worker/jobwait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QWebEngineScript>

namespace lumora {

namespace {

// A screenshot larger than this on either side is not drawn: the engine cannot lay out such a
// view, and the bitmaps alone would take gigabytes.
constexpr int kMaxScreenshotSide = 8192;
// A frame takes about 16 ms; the layout and paint are asked for at about that pace.
constexpr int kFramePollMs = 10;

// Answers the view's layout size and whether two animation frames have passed since the layout
// first had the wanted size: by then the compositor has painted the page laid out at that size.
// The frames are counted in the capture's own script world.
const char kFrameProbe[] = R"JS((function () {
  if (window.__lumoraProbe !== MARK && window.innerWidth === WIDTH && window.innerHeight === HEIGHT) {
    window.__lumoraProbe = MARK;
    window.__lumoraPainted = false;
    requestAnimationFrame(function () {
      requestAnimationFrame(function () { window.__lumoraPainted = true; });
    });
  }
  return JSON.stringify([window.innerWidth, window.innerHeight, window.__lumoraPainted === true]);
})())JS";

struct FrameState {
    QSize layout;
    bool painted = false;
};

std::optional<FrameState> ProbeFrame(BrowserControl& browser, int mark, QSize size) {
    QString code = QString::fromLatin1(kFrameProbe);
    code.replace(u"MARK"_qs, QString::number(mark));
    code.replace(u"WIDTH"_qs, QString::number(size.width()));
    code.replace(u"HEIGHT"_qs, QString::number(size.height()));
    const std::optional<QVariant> answer = browser.evaluate(code, 1000);
    if (!answer)
        return std::nullopt;
    const QJsonArray values = QJsonDocument::fromJson(answer->toString().toUtf8()).array();
    if (values.size() != 3)
        return std::nullopt;
    return FrameState{QSize(values.at(0).toInt(), values.at(1).toInt()), values.at(2).toBool()};
}

// A 24-bit image of exactly the given size: the grab where it reaches, white elsewhere.
QImage FitToSize(const QImage& grab, QSize size) {
    QImage image(size, QImage::Format_RGB888);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, grab);
    return image;
}

void DeleteFile(const QString& fileName) {
    if (!fileName.isEmpty())
        QFile::remove(fileName);
}

} // namespace

QImage DrawView(BrowserControl& browser, const ResizeView& resize, QSize size, const JobWait& wait,
                int limitMs) {
    if (size.isEmpty() || size.width() > kMaxScreenshotSide || size.height() > kMaxScreenshotSide)
        return {};
    resize(size);
    static int mark = 0;
    ++mark;
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < limitMs && !wait.stopRequested()) {
        const std::optional<FrameState> frame = ProbeFrame(browser, mark, size);
        if (frame && frame->layout == size && frame->painted)
            break;
        wait.pause(kFramePollMs);
    }
    const QImage grab = browser.grabImage();
    if (grab.isNull())
        return {};
    return FitToSize(grab, size);
}

bool CaptureImages(BrowserControl& browser, const ResizeView& resize, const CapturePlan& plan,
                   const JobWait& wait) {
    if (!plan.screenshotFile.isEmpty()) {
        DeleteFile(plan.screenshotFile);
        const QImage render = DrawView(browser, resize, plan.screenshotSize, wait, 1500);
        if (!render.isNull())
            ShiftCopy(render).save(plan.screenshotFile);
    }
    if (!plan.thumbnailFile.isEmpty()) {
        DeleteFile(plan.thumbnailFile);
        const QImage render = DrawView(browser, resize, kThumbnailLayoutSize, wait, 2000);
        QImage thumbnail(kThumbnailSize, QImage::Format_RGB888);
        if (!render.isNull() && ReduceImage(ShiftCopy(render), thumbnail))
            thumbnail.save(plan.thumbnailFile, "JPEG", kThumbnailJpegQuality);
    }
    return !plan.screenshotFile.isEmpty() && QFile::exists(plan.screenshotFile) &&
           !plan.thumbnailFile.isEmpty() && QFile::exists(plan.thumbnailFile);
}

} // namespace lumora
