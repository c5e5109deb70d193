#pragma once

#include "common/usermessages.h"

#include <QObject>

namespace lumora {

// The end of the program asked for from outside (SIGTERM, SIGINT, SIGHUP, the end of the desktop
// session) while the user may be in the middle of a command. The request is only marked here: the
// commands see the mark and stop at a safe point, and the shutdown runs once no command is running
// any more, from the event loop, never from inside a command's own loop.
class SessionEnd final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void request();
    bool isRequested() const { return requested_; }

    // A command that lets events in (a long loop, a modal dialog, a message box) holds a scope for
    // as long as it runs.
    void enter() { ++depth_; }
    void leave();
    bool commandRunning() const { return depth_ > 0; }

    class Scope {
    public:
        explicit Scope(SessionEnd& end) : end_(end) { end_.enter(); }
        ~Scope() { end_.leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SessionEnd& end_;
    };

Q_SIGNALS:
    // At once, when the end is asked for: stop what can be stopped.
    void requested();
    // Once, when no command runs any more: shut down now.
    void due();

private:
    void checkLater();
    void check();

    int depth_ = 0;
    bool requested_ = false;
    bool dueSent_ = false;
};

// The window's messages while an end may be pending: every message box counts as a command that
// lets events in, and once the end is asked for, no new box opens (errors are dropped, questions
// are answered No).
class SessionMessages final : public UserMessages {
public:
    SessionMessages(UserMessages& shown, SessionEnd& end) : shown_(shown), end_(end) {}

    MessageAnswer show(MessageKind kind, const QString& text, const QString& caption) override;

private:
    UserMessages& shown_;
    SessionEnd& end_;
};

} // namespace lumora
