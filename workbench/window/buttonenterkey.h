#pragma once

class QEvent;
class QObject;

namespace lumora {

// Enter or Return on a push button that has the keyboard focus presses it, in every window, as
// Space does: Qt itself lets only default buttons of dialogs take Enter, so a button made
// non-default (so that Enter in a text box does not press it) would otherwise ignore the key
// even while it is the focused one. True when the key pressed a button and is used up.
bool PressFocusedButtonOnEnter(QObject* receiver, QEvent* event);

} // namespace lumora
