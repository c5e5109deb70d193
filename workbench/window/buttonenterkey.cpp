/*
 * Lets Enter press a focused push button by passing an event through a row of checks; whatever
 * fails one is left to Qt's normal handling.
 */
#include "workbench/window/buttonenterkey.h"

#include <QKeyEvent>
#include <QPushButton>

namespace lumora {

bool PressFocusedButtonOnEnter(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Enter on the number pad carries KeypadModifier, so that one is ignored, while Ctrl, Shift or
    // Alt rule the press out.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* button = qobject_cast<QPushButton*>(receiver);
    // A default button presses itself on Enter already.
    if (!button || button->autoDefault() || button->isDefault())
        return false;
    if (!button->hasFocus() || !button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

} // namespace lumora
