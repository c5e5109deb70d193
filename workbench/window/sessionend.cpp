/*
 * Holds the program's end back until the last command scope has closed. A request, and each leave
 * that finds the depth at zero after one, queues a check, and the check sends due() a single time.
 */
#include "workbench/window/sessionend.h"

#include <QTimer>

namespace lumora {

void SessionEnd::request() {
    if (requested_)
        return;
    requested_ = true;
    Q_EMIT requested();
    checkLater();
}

void SessionEnd::leave() {
    if (depth_ > 0)
        --depth_;
    if (depth_ == 0 && requested_)
        checkLater();
}

void SessionEnd::checkLater() {
    // Through the event queue: the command that just left its scope returns first.
    QTimer::singleShot(0, this, &SessionEnd::check);
}

void SessionEnd::check() {
    // Looks again at delivery: another command may have started, or an earlier queued check may
    // already have sent due().
    if (!requested_ || depth_ > 0 || dueSent_)
        return;
    dueSent_ = true;
    Q_EMIT due();
}

MessageAnswer SessionMessages::show(MessageKind kind, const QString& text, const QString& caption) {
    const bool question = kind == MessageKind::Confirmation || kind == MessageKind::WarningConfirmation;
    if (end_.isRequested())
        return question ? MessageAnswer::No : MessageAnswer::Ok;
    const SessionEnd::Scope scope(end_);
    return shown_.show(kind, text, caption);
}

} // namespace lumora
