/*
 * Falls back to the primary screen only under a QGuiApplication; with no screen, the size is -1 by
 * -1.
 */
#include "common/screensize.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace lumora {

QSize ScreenSize(const QScreen* screen) {
    if (!screen && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

} // namespace lumora
