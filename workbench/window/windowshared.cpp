/*
 * Fills in the services the caller left out, wires the save machinery together and keeps the state
 * that decides whether a command may start. Long commands bracket their work with LockWindow and
 * UnlockWindow, modal dialogs go through RunModal, and an update run reports itself through
 * setUpdateRunActive. All three register with the same sessionEnd_, whose request in turn stops
 * new commands and dialogs.
 */
#include "workbench/window/windowshared.h"

#include "common/programlookup.h"
#include "common/shellopen.h"
#include "workbench/window/updatesession.h"

#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <utility>

namespace lumora {

namespace {

// A service the caller leaves out does what the desktop program does.
WorkbenchServices WithDefaults(WorkbenchServices services) {
    if (!services.openUrl)
        services.openUrl = [](const QUrl& url) {
            return QDesktopServices::openUrl(url);
        };
    if (!services.runModal)
        services.runModal = [](QDialog& dialog) {
            dialog.exec();
        };
    if (!services.openWith)
        services.openWith = [](const QString& program, const QString& target) {
            OpenWithShell(program, target);
        };
    services.dialogs = DesktopDialogs::WithDefaults(std::move(services.dialogs));
    return services;
}

} // namespace

// The caller must set services.messages: it is dereferenced here without a check. The members
// build on one another in the order the header declares them, so services_ has to stay first and
// gate_ ahead of listFiles_.
WindowShared::WindowShared(WorkbenchServices services, QObject* parent)
    : QObject(parent), services_(WithDefaults(std::move(services))),
      sessionMessages_(*services_.messages, sessionEnd_), messages_(sessionMessages_), gate_(counter_),
      saveNotices_(messages_), listFiles_(gate_, saveNotices_, messages_, services_.listLimits),
      secrets_(services_.secretKeyFile) {
    WorkerSlotOptions workers;
    workers.programFolder = services_.paths.programFolder;
    update_ = std::make_unique<UpdateSession>(workers, gate_);
    connect(&update_->saver(), &CoalescedListSaver::saved, this,
            [this](const QString& path, bool ok, const QString& error) {
                listFiles_.noteSaved(path, ok, error);
            });
    if (!services_.findProgram) {
        auto* lookup = new ProgramLookup(this);
        services_.findProgram = [lookup](const QString& extension, ProgramLookup::Found found) {
            lookup->find(extension, std::move(found));
        };
    }
}

WindowShared::~WindowShared() = default;

void WindowShared::WithHtmlProgram(std::function<void(const QString& program)> use) {
    if (!htmlProgram_.isEmpty()) {
        if (use)
            use(htmlProgram_);
        return;
    }
    // An empty function only starts the lookup, so that the answer is there early.
    if (use)
        waitingForHtmlProgram_.append(std::move(use));
    if (htmlLookupRunning_)
        return;
    // Set before the call, since findProgram may answer at once.
    htmlLookupRunning_ = true;
    // An answer of none is asked for again the next time: the desktop may have learnt one since.
    services_.findProgram(QStringLiteral("html"), [this](const QString& program) {
        htmlLookupRunning_ = false;
        htmlProgram_ = program;
        // The queue is emptied before the waiters run: one that asks again after an empty answer
        // starts a new lookup and joins a fresh list.
        const auto waiting = std::exchange(waitingForHtmlProgram_, {});
        for (const auto& waiter : waiting)
            waiter(program);
    });
}

bool WindowShared::CommandMayStart() const {
    return idle_ && !closing_ && !sessionEnd_.isRequested() && !(sortRunning_ && sortRunning_());
}

void WindowShared::RunModal(QDialog& dialog) {
    if (sessionEnd_.isRequested())
        return;
    const SessionEnd::Scope scope(sessionEnd_);
    services_.runModal(dialog);
}

void WindowShared::LockWindow() {
    // A second lock does not enter again, because UnlockWindow leaves only once.
    if (idle_)
        sessionEnd_.enter();
    idle_ = false;
    Q_EMIT lockChanged(true);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void WindowShared::UnlockWindow() {
    if (idle_)
        return;
    QGuiApplication::restoreOverrideCursor();
    // Slots called directly here still find idle_ false, so CommandMayStart refuses them until the
    // unlock is complete.
    Q_EMIT lockChanged(false);
    idle_ = true;
    sessionEnd_.leave();
}

void WindowShared::setUpdateRunActive(bool active) {
    // A repeated value must not enter or leave twice.
    if (active == updateRunActive_)
        return;
    updateRunActive_ = active;
    // A run is a command of its own: the end of the session waits for it to stop.
    if (active)
        sessionEnd_.enter();
    else
        sessionEnd_.leave();
}

} // namespace lumora
