/*
 * Wraps a system tray icon and a two-second timer. add() clears the picture, each refresh() steps
 * to the next frame, and the timer repeats that with the caption stored by startAnimation();
 * clicks come back as the class's own signals.
 */
#include "workbench/window/trayicon.h"

#include "workbench/window/icons.h"

#include <QSystemTrayIcon>

namespace lumora {

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), icon_(new QSystemTrayIcon(this)) {
    timer_.setInterval(2000);
    connect(&timer_, &QTimer::timeout, this, [this] { refresh(caption_); });
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Context)
            Q_EMIT contextRequested();
        else if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT clicked();
    });
}

TrayIcon::~TrayIcon() {
    remove();
}

void TrayIcon::add() {
    // One before the first, so that the next refresh shows frame 0.
    frame_ = -1;
    icon_->setIcon(QIcon());
    icon_->setToolTip(QString());
    if (QSystemTrayIcon::isSystemTrayAvailable())
        icon_->show();
    added_ = true;
}

void TrayIcon::refresh(const QString& caption) {
    frame_ = (frame_ + 1) % icons::kTrayFrameCount;
    icon_->setIcon(icons::TrayFrame(frame_));
    icon_->setToolTip(caption.left(127));
}

void TrayIcon::remove() {
    stopAnimation();
    icon_->hide();
    added_ = false;
}

QString TrayIcon::toolTip() const {
    return icon_->toolTip();
}

void TrayIcon::startAnimation(const QString& caption) {
    caption_ = caption;
    // The first refresh comes one interval later; a start while the timer runs begins the interval
    // anew.
    timer_.start();
}

void TrayIcon::stopAnimation() {
    timer_.stop();
}

} // namespace lumora
