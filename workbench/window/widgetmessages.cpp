/*
 * Puts each message in a modal box and turns the button pressed into an answer; the message kind
 * picks the icon and whether the box asks or only tells.
 */
#include "workbench/window/widgetmessages.h"

#include <QApplication>
#include <QMessageBox>

namespace lumora {

MessageAnswer WidgetMessages::show(MessageKind kind, const QString& text, const QString& caption) {
    // The active window becomes the parent; there is none when no window of the program is active.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setWindowTitle(caption);
    // Messages name files and addresses: never taken for markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (kind) {
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageKind::Confirmation:
    case MessageKind::WarningConfirmation:
        box.setIcon(kind == MessageKind::Confirmation ? QMessageBox::Question : QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    case MessageKind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    // exec() runs an event loop of its own, so timers and queued signals still arrive while the
    // box is open.
    const int answer = box.exec();
    if (kind != MessageKind::Confirmation && kind != MessageKind::WarningConfirmation)
        return MessageAnswer::Ok;
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

} // namespace lumora
