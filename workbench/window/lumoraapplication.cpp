/*
 * Events pass through notify(), where the Enter-key helper is asked first and normal Qt delivery
 * follows inside the same try block. Whatever either of them throws ends in
 * reportUnexpectedError(), which stays silent until setErrorReporting() has supplied a message
 * object and switched display on.
 */
#include "workbench/window/lumoraapplication.h"

#include "common/usermessages.h"
#include "workbench/window/buttonenterkey.h"

#include <exception>

namespace lumora {

LumoraApplication::LumoraApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("varnel-lumora"));
    // No display name: the platform would append it to every caption (" — Varnel Lumora").
    setApplicationVersion(QStringLiteral("1.3"));
    setDesktopFileName(QStringLiteral("varnel-lumora"));
}

bool LumoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        if (PressFocusedButtonOnEnter(receiver, event))
            return true;
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportUnexpectedError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportUnexpectedError(QStringLiteral("Unknown error"));
    }
    // Reached only after a caught exception: the event is reported as not handled and the event
    // loop carries on.
    return false;
}

void LumoraApplication::setErrorReporting(UserMessages* messages, bool showErrors) {
    // The pointer is borrowed and never deleted here, so the object must live for as long as
    // errors may be reported.
    messages_ = messages;
    showErrors_ = showErrors;
}

void LumoraApplication::reportUnexpectedError(const QString& text) {
    if (showErrors_ && messages_)
        messages_->show(MessageKind::Plain, text, QStringLiteral("Varnel Lumora"));
}

} // namespace lumora
