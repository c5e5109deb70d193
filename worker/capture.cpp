#include "worker/capture.h"

#include "browser/browsercontrol.h"
#include "common/imageresample.h"
#include "common/pngencoder.h"
#include "worker/jobbudget.h"
#include "worker/jobwait.h"
#include "worker/viewcontentprobe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <algorithm>
#include <future>
#include <system_error>

namespace lumora {

namespace {

// A screenshot larger than this on either side is not drawn: the engine cannot lay out such a
// view, and the bitmaps alone would take gigabytes.
constexpr int kMaxScreenshotSide = 8192;
// A frame takes about 16 ms; the layout and paint are asked for at about that pace.
constexpr int kFramePollMs = 10;
// A grab that may show the view's earlier frame is taken again at this pace while the next frames
// are painted: the new frame mostly reaches the view within a few milliseconds.
constexpr int kGrabAgainMs = 2;
// The longest wait for one answer of the probe; a busy renderer may take a while.
constexpr int kProbeAnswerMs = 5000;

// Answers the view's layout size and whether two animation frames have passed since the layout
// first had the wanted size under this mark: by then the compositor has painted the page laid out
// at that size. It runs in the capture's own script world, so it works with the page's scripts off.
const char kFrameProbe[] = R"JS((function () {
  if (window.__lumoraProbe !== MARK && window.innerWidth === WIDTH && window.innerHeight === HEIGHT) {
    window.__lumoraProbe = MARK;
    window.__lumoraPainted = false;
    requestAnimationFrame(function () {
      requestAnimationFrame(function () { window.__lumoraPainted = true; });
    });
  }
  var painted = window.__lumoraProbe === MARK && window.__lumoraPainted === true;
  return JSON.stringify([window.innerWidth, window.innerHeight, painted]);
})())JS";

struct FrameState {
    QSize layout;
    bool painted = false;
};

std::optional<FrameState> ProbeFrame(BrowserControl& browser, int mark, QSize size, int answerMs) {
    QString code = QString::fromLatin1(kFrameProbe);
    code.replace(u"MARK"_qs, QString::number(mark));
    code.replace(u"WIDTH"_qs, QString::number(size.width()));
    code.replace(u"HEIGHT"_qs, QString::number(size.height()));
    const std::optional<QVariant> answer = browser.evaluate(code, answerMs);
    if (!answer)
        return std::nullopt;
    const QJsonArray values = QJsonDocument::fromJson(answer->toString().toUtf8()).array();
    if (values.size() != 3)
        return std::nullopt;
    return FrameState{QSize(values.at(0).toInt(), values.at(1).toInt()), values.at(2).toBool()};
}

// Whether the view shows content, for a grab of one colour: only then does it decide whether the
// grab can stand (IsTrustedGrab), so the page is asked only then. A grab with more than one colour
// stands whatever the page answers; a page that does not answer counts as showing content.
bool ViewHasContentFor(BrowserControl& browser, bool uniformGrab, int answerMs) {
    if (!uniformGrab)
        return true;
    const std::optional<QVariant> answer = browser.evaluate(ViewHasContentScript(), answerMs);
    return !answer || answer->toBool();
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

// A PNG goes through the faster encoder; the other types through Qt's writers.
void SaveScreenshot(const QImage& image, const QString& fileName) {
    if (fileName.endsWith(u".png"))
        WritePngFile(image, fileName);
    else
        image.save(fileName);
}

void DeleteFile(const QString& fileName) {
    if (!fileName.isEmpty())
        QFile::remove(fileName);
}

} // namespace

QImage DrawView(BrowserControl& browser, const ResizeView& resize, QSize size, const JobWait& wait,
                int limitMs, FrameWait* how) {
    FrameWait ignored;
    FrameWait& result = how ? *how : ignored;
    result = FrameWait{};
    if (size.isEmpty() || size.width() > kMaxScreenshotSide || size.height() > kMaxScreenshotSide)
        return {};
    // The view shows the frame of its earlier size until the resized layout reaches it.
    const QSize earlier = browser.size();
    resize(size);
    // Right after the resize the view can show nothing but its earlier frame, padded or stretched
    // to the new size; the page's answer that it painted the new layout does not mean the view
    // shows it yet.
    const QImage earlierFrame = earlier != size ? browser.grabImage() : QImage();
    // Every mark asks for two frames of its own; a grab that cannot stand asks for a new mark.
    static int mark = 0;
    ++mark;
    QElapsedTimer elapsed;
    elapsed.start();
    GrabChoice choice(earlier, size);
    choice.setEarlierFrame(earlierFrame);
    QImage taken;
    // A renderer that has died paints nothing any more.
    while (!wait.stopRequested() && !browser.rendererGone()) {
        const qint64 left = limitMs - elapsed.elapsed();
        if (left <= 0)
            break;
        const std::optional<FrameState> frame =
            ProbeFrame(browser, mark, size, int(std::min<qint64>(left, kProbeAnswerMs)));
        if (frame && frame->layout == size && frame->painted) {
            ++result.grabs;
            const QImage grab = browser.grabImage();
            const int answerMs = int(std::clamp<qint64>(limitMs - elapsed.elapsed(), 1, kProbeAnswerMs));
            const bool uniform = IsUniformImage(grab);
            if (choice.offer(grab, ViewHasContentFor(browser, uniform, answerMs), uniform)) {
                taken = FitToSize(choice.chosen(), size);
                break;
            }
            ++mark;
        } else if (choice.mayShowEarlierFrame()) {
            ++result.grabs;
            if (choice.offerAgain(browser.grabImage())) {
                taken = FitToSize(choice.chosen(), size);
                break;
            }
        }
        wait.pause(choice.mayShowEarlierFrame() ? kGrabAgainMs : kFramePollMs);
    }
    result.waitedMs = elapsed.elapsed();
    result.painted = !taken.isNull();
    return taken;
}

bool CaptureImages(BrowserControl& browser, const ResizeView& resize, const CapturePlan& plan,
                   const JobWait& wait, const JobBudget& budget) {
    DeleteFile(plan.screenshotFile);
    DeleteFile(plan.thumbnailFile);
    for (const QString& earlier : plan.earlierFiles)
        DeleteFile(earlier);
    // The screenshot is written on a thread of its own while the view is laid out anew for the
    // thumbnail; both files are there when this returns.
    std::future<void> screenshotWritten;
    if (!plan.screenshotFile.isEmpty()) {
        FrameWait how;
        const QImage render = DrawView(browser, resize, plan.screenshotSize, wait,
                                       budget.frameWaitMs(plan.thumbnailFile.isEmpty() ? 1 : 2), &how);
        LogFrameWait("screenshot", how);
        if (!render.isNull()) {
            try {
                screenshotWritten = std::async(std::launch::async, [render, file = plan.screenshotFile] {
                    SaveScreenshot(ShiftCopy(render), file);
                });
            } catch (const std::system_error&) { // no thread to be had: written here instead
                SaveScreenshot(ShiftCopy(render), plan.screenshotFile);
            }
        }
    }
    if (!plan.thumbnailFile.isEmpty()) {
        FrameWait how;
        const QImage render =
            DrawView(browser, resize, kThumbnailLayoutSize, wait, budget.frameWaitMs(1), &how);
        LogFrameWait("thumbnail", how);
        QImage thumbnail(kThumbnailSize, QImage::Format_RGB888);
        if (!render.isNull() && ReduceImage(ShiftCopy(render), thumbnail))
            thumbnail.save(plan.thumbnailFile, "JPEG", kThumbnailJpegQuality);
    }
    if (screenshotWritten.valid())
        screenshotWritten.wait();
    return !plan.screenshotFile.isEmpty() && QFile::exists(plan.screenshotFile) &&
           !plan.thumbnailFile.isEmpty() && QFile::exists(plan.thumbnailFile);
}

void LogFrameWait(const char* pass, const FrameWait& how) {
    const QString logFile = qEnvironmentVariable("LUMORA_FRAME_WAIT_LOG");
    if (logFile.isEmpty())
        return;
    QFile log(logFile);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    log.write(QByteArray(pass) + ' ' + QByteArray::number(how.waitedMs) + ' ' +
              QByteArray::number(how.grabs) + (how.painted ? " painted\n" : " none\n"));
}

} // namespace lumora
