#pragma once

#include "worker/captureplan.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

namespace lumora {

class BrowserControl;
class JobBudget;
class JobWait;

// How one wait for a painted frame went: how long it took, how many grabs it made and whether
// one of them could stand.
struct FrameWait {
    qint64 waitedMs = 0;
    int grabs = 0;
    bool painted = false;
};

// The view of the browser as it is painted, at the given layout size: resizes the widget that
// holds the browser, waits until the page has been laid out for that size and a frame of that
// layout has been painted, and grabs it as a 24-bit image of exactly that size. Grabs are taken
// after further frames until one can stand (GrabChoice, told the view's size before the resize):
// a grab that cannot be the frame of the earlier size stands at once, and one that may be is taken
// again a few times while the next frames are painted. The page is asked whether its view shows
// content only for a grab of one colour. A null image when no trusted frame came within limitMs,
// or when the stop request ended the wait.
using ResizeView = std::function<void(QSize)>;
QImage DrawView(BrowserControl& browser, const ResizeView& resize, QSize size, const JobWait& wait,
                int limitMs, FrameWait* how = nullptr);

// The browser has its scroll bars hidden before the page loads.
// Writes the screenshot and the thumbnail of the loaded page as planned; the frame waits take
// their limits from the job's budget. The files of an earlier capture are deleted first, those
// not asked for as well, so a capture never leaves an image of another one. True when both were
// asked for and both exist afterwards.
bool CaptureImages(BrowserControl& browser, const ResizeView& resize, const CapturePlan& plan,
                   const JobWait& wait, const JobBudget& budget);

// When the environment variable LUMORA_FRAME_WAIT_LOG names a file, every frame wait appends a
// line to it: "screenshot" or "thumbnail", the milliseconds waited, the grabs made and "painted"
// or "none". The benchmarks read it.
void LogFrameWait(const char* pass, const FrameWait& how);

} // namespace lumora
