/*
 * Shows a waiting message with a moving bar and closes itself once the wait is over. showEvent
 * starts the animation and, if enabled, Timer1, which polls the watched flag and the time limit.
 * When either ends the wait, a close is requested after a short pause; closeEvent turns the first
 * request into a Timer2 delay, and the tick of Timer2 closes the window. mayClose_ marks the wait
 * as over and stops the animation on its next step.
 */
#include "workbench/dialogs/stopfrm.h"

#include "common/secondscounter.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <utility>

namespace lumora {
namespace {

constexpr int kTimer1Ms = 150;
constexpr int kTimer2Ms = 100;
// One pixel per step: the 216 pixels covered at the start take about 7.6 seconds to clear.
constexpr int kAnimationStepMs = 35;
// The pause between Timer1 finding the wait over and its close request, so that the last state
// of the bar can be seen.
constexpr int kCloseAfterWaitMs = 300;
// The cover starts this far right of the bar's left edge.
constexpr int kUncoveredAtStart = 20;
constexpr int kLabelTop = 14;

const QColor kBarFrame(0x80, 0x80, 0x80);
const QColor kBarTop(0x8C, 0xC5, 0xF7);
const QColor kBarBottom(0x31, 0x73, 0xCE);
const QColor kCoverTop(0xF8, 0xF8, 0xF8);
const QColor kCoverBottom(0xD4, 0xD4, 0xD4);

QTimer* makeTimer(int intervalMs, QObject* parent) {
    auto* timer = new QTimer(parent);
    timer->setInterval(intervalMs);
    return timer;
}

void fillVertically(QPainter& painter, const QRect& area, const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(area, gradient);
}

} // namespace

TStopFrm::TStopFrm(const QString& message, std::function<bool()> watched, int timeLimitSeconds,
                   bool timer1Enabled, const SecondsClock& clock, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), clock_(clock),
      watched_(std::move(watched)), timeLimit_(timeLimitSeconds), timer1Enabled_(timer1Enabled) {
    setFixedSize(299, 72);

    Label1 = new QLabel(message, this);
    QFont labelFont = Label1->font();
    labelFont.setPixelSize(13);
    Label1->setFont(labelFont);
    Label1->adjustSize();
    Label1->move(Label1->x(), kLabelTop);

    const QRect bar = barGeometry();
    // With the bar at x 32 and 236 wide, the cover starts at x 52 and is 216 wide, so both end at
    // the same right edge.
    cover_ = QRect(bar.left() + kUncoveredAtStart, bar.top(), bar.width() - kUncoveredAtStart, bar.height());

    Timer1 = makeTimer(kTimer1Ms, this);
    Timer2 = makeTimer(kTimer2Ms, this);
    animation_ = makeTimer(kAnimationStepMs, this);
    connect(Timer1, &QTimer::timeout, this, &TStopFrm::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TStopFrm::Timer2Timer);
    connect(animation_, &QTimer::timeout, this, &TStopFrm::animationStep);
}

void TStopFrm::Timer1Timer() {
    // The empty check comes first because calling an empty std::function throws.
    const bool flagClear = !watched_ || !watched_();
    // The limit must be exceeded, not just reached: shown at 100 with a limit of 5, time is up at
    // 106.
    const bool timeUp = timeLimit_ != kNoTimeLimit && clock_.seconds() - shownAt_ > timeLimit_;
    if (!flagClear && !timeUp)
        return;
    mayClose_ = true;
    // Stopped here so that later ticks do not queue further close requests during the pause.
    Timer1->stop();
    QTimer::singleShot(kCloseAfterWaitMs, this, [this] { close(); });
}

void TStopFrm::Timer2Timer() {
    // Timer2 must still be running when close() is called: closeEvent takes an active Timer2 as
    // the sign to accept. Stopping it first would start the delay over again.
    mayClose_ = true;
    close();
}

void TStopFrm::animationStep() {
    if (mayClose_ || !isVisible() || cover_.width() <= 0) {
        animation_->stop();
        return;
    }
    // setLeft() keeps the right edge in place, so the width shrinks by one until it reaches 0.
    cover_.setLeft(cover_.left() + 1);
    update();
}

void TStopFrm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimizing, and
    // must not restart the wait.
    if (event->spontaneous())
        return;
    mayClose_ = false;
    centreOnOwner();
    Label1->adjustSize();
    Label1->move((width() - Label1->width()) / 2, kLabelTop);
    shownAt_ = clock_.seconds();
    animation_->start();
    if (timer1Enabled_)
        Timer1->start();
}

void TStopFrm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    mayClose_ = true;
}

// Every close of the showing overlay goes through Timer2: the first request starts it and is
// refused, its tick closes. A hidden overlay has nothing left to close.
void TStopFrm::closeEvent(QCloseEvent* event) {
    Timer1->stop();
    const bool showing = isVisible();
    // A further request while Timer2 is running is accepted at once.
    if (showing && !Timer2->isActive()) {
        Timer2->start();
        event->ignore();
        return;
    }
    Timer2->stop();
    animation_->stop();
    event->accept();
    // Sent from inside the close event, so a receiver that deleted the overlay directly would
    // destroy it while this handler is still running.
    if (showing)
        Q_EMIT closed();
}

void TStopFrm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The frame follows the desktop's colour for windows that are not active.
    painter.setPen(palette().color(QPalette::Inactive, QPalette::Highlight));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, hence the
    // reduction.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect bar = barGeometry();
    painter.setPen(kBarFrame);
    // The outline runs from x 31 to 268 and y 39 to 53, just outside the bar's own pixels.
    painter.drawRect(bar.adjusted(-1, -1, 0, 0));
    fillVertically(painter, bar, kBarTop, kBarBottom);
    if (!cover_.isEmpty())
        fillVertically(painter, cover_, kCoverTop, kCoverBottom);
}

void TStopFrm::centreOnOwner() {
    QRect area;
    if (parentWidget())
        area = parentWidget()->window()->frameGeometry();
    else if (screen())
        area = screen()->availableGeometry();
    else
        return;
    // Puts centre on centre: the overlay's own centre is (149, 35), so an area centred at (500,
    // 400) places it at (351, 365).
    move(area.center() - rect().center());
}

} // namespace lumora
