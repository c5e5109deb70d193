#pragma once

#include "common/secondscounter.h"
#include "workbench/store/savegate.h"
#include "workbench/store/secretstore.h"
#include "workbench/store/settings.h"
#include "workbench/window/dialogguards.h"
#include "workbench/window/listfiles.h"
#include "workbench/window/savenotices.h"
#include "workbench/window/sessionend.h"
#include "workbench/window/workbenchservices.h"

#include <QObject>
#include <functional>
#include <memory>

namespace lumora {

class UpdateSession;

// The project the window shows: its place in the project list, its folder and its urls.dat.
// Empty while none is open (or its record names no folder).
struct OpenProject {
    int row = -1;
    QString folder;
    QString urlsFile;
    // The record's folder name, as the URL records of the project carry it.
    QByteArray folderName;
    // The folder name while the project holds its place in the list; empty once it has lost it.
    QByteArray recordFolder() const { return row >= 0 ? folderName : QByteArray(); }
};

// What the panes of the main window share: the services from outside, the open project, the
// window lock of long commands, the end of the session and the saves. Each pane receives it; none
// reaches another pane through it.
class WindowShared final : public QObject {
    Q_OBJECT
public:
    explicit WindowShared(WorkbenchServices services, QObject* parent = nullptr);
    ~WindowShared() override;

    // The services, each with the desktop's own where the caller left it out.
    WorkbenchServices& services() { return services_; }
    UserMessages& messages() { return messages_; }
    SecondsCounter& counter() { return counter_; }
    ListFiles& listFiles() { return listFiles_; }
    SaveNotices& saveNotices() { return saveNotices_; }
    SecretStore& secrets() { return secrets_; }
    Settings& settings() { return settings_; }
    DialogGuards& guards() { return guards_; }
    // The update run and the background saves of the URL list.
    UpdateSession& update() { return *update_; }
    SessionEnd& sessionEnd() { return sessionEnd_; }
    OpenProject& project() { return project_; }

    // The window lock of long commands.
    void LockWindow();
    void UnlockWindow();
    bool isIdle() const { return idle_; }
    bool isClosing() const { return closing_; }
    void setClosing() { closing_ = true; }
    // False while another command holds the window or once the program is ending: a command
    // that arrives then is ignored.
    bool CommandMayStart() const;
    // Tells whether the URL rows are being sorted off the window's thread: commands wait for it.
    void setSortRunning(std::function<bool()> running) { sortRunning_ = std::move(running); }
    // Shows a modal dialog, as a command that lets events in; not at all once the program ends.
    void RunModal(QDialog& dialog);
    bool updateRunActive() const { return updateRunActive_; }
    // Set by the update run while it is active; closing then asks first.
    void setUpdateRunActive(bool active);

    // The program of "html" files, looked up once it is needed (or at start) without waiting for
    // it; what asks for it meanwhile is done when the answer is there.
    void WithHtmlProgram(std::function<void(const QString& program)> use);

Q_SIGNALS:
    // The lock is taken or given back: the menus and the panes follow.
    void lockChanged(bool locked);

private:
    WorkbenchServices services_;
    SessionEnd sessionEnd_;
    SessionMessages sessionMessages_;
    UserMessages& messages_;
    SecondsCounter counter_;
    SaveGate gate_;
    SaveNotices saveNotices_;
    ListFiles listFiles_;
    SecretStore secrets_;
    Settings settings_;
    DialogGuards guards_;
    OpenProject project_;
    std::unique_ptr<UpdateSession> update_;
    std::function<bool()> sortRunning_;

    QString htmlProgram_;
    bool htmlLookupRunning_ = false;
    QList<std::function<void(const QString& program)>> waitingForHtmlProgram_;

    bool idle_ = true;
    bool closing_ = false;
    bool updateRunActive_ = false;
};

} // namespace lumora
