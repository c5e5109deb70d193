#pragma once

class QIcon;
class QToolBar;
class QToolButton;

namespace lumora {

// A flat 28 x 26 toolbar button with a picture and a hint, added at the end of the bar.
QToolButton* AddFlatButton(QToolBar* bar, const QIcon& icon, const char* hint);

} // namespace lumora
