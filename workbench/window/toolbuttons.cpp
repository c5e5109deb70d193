/*
 * Creates a tool button that belongs to the bar, so the caller must not delete it; the hint is
 * read as Latin-1.
 */
#include "workbench/window/toolbuttons.h"

#include <QIcon>
#include <QToolBar>
#include <QToolButton>

namespace lumora {

QToolButton* AddFlatButton(QToolBar* bar, const QIcon& icon, const char* hint) {
    auto* button = new QToolButton(bar);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setToolTip(QString::fromLatin1(hint));
    button->setFixedSize(28, 26);
    bar->addWidget(button);
    return button;
}

} // namespace lumora
