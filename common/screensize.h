#pragma once

#include <QSize>

class QScreen;

namespace lumora {

// The size of a screen in pixels, as the settings and the "Screen Size" choice take it: the whole
// screen, panels included. Without a screen given, the primary screen. A program without a display
// (the command line) has no screen: the answer is an empty size, and the settings then keep the
// screenshot size stored last by the workbench.
QSize ScreenSize(const QScreen* screen = nullptr);

} // namespace lumora
