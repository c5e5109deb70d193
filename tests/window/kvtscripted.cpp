// The workbench as kvt runs it, with one command started by script instead of by the user:
//   kvt_scripted delete-projects   deletes every project (the question answered Yes)
//   kvt_scripted cut               cuts every URL of the project opened at start
//   kvt_scripted delete-url        deletes the first URL of the project opened at start (the
//                                  question answered Yes)
//   kvt_scripted help              asks for the help page, with the desktop's own message boxes
//   kvt_scripted update-tray       updates the open project with "Minimize to Tray" ticked and, two
//                                  seconds on, brings the windows back as the tray's Show Window does
// It prints "command" just before the command starts. Process tests send it signals meanwhile.
#include "browser/webenginesetup.h"
#include "common/usermessages.h"
#include "workbench/dialogs/updatepreviewfrm.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/lumoraapplication.h"
#include "workbench/window/mainmenus.h"
#include "workbench/window/projectpane.h"
#include "workbench/window/urlpane/urlpane.h"
#include "workbench/window/workbenchmain.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <cstring>

namespace {

void SelectAll(QTreeView* view) {
    const QAbstractItemModel* model = view->model();
    view->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(model->rowCount() - 1, 0)),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

int main(int argc, char** argv) {
    using namespace lumora;
    if (argc != 2)
        return 2;
    const QByteArray scenario = argv[1];
    PrepareWebEngineEnvironment();
    LumoraApplication app(argc, argv);
    RecordedMessages messages;
    messages.answers = {MessageAnswer::Yes};
    WorkbenchStart start{AppPaths::Locate(), scenario == "help" ? nullptr : &messages, {}};
    start.started = [&scenario](TLumora& window) {
        QTimer::singleShot(500, &window, [&window, &scenario] {
            std::puts("command");
            std::fflush(stdout);
            if (scenario == "delete-projects") {
                SelectAll(window.findChild<ProjectPane*>()->view());
                window.findChild<ProjectPane*>()->DeleteProject1Click();
            } else if (scenario == "cut") {
                SelectAll(window.findChild<UrlPane*>()->view());
                window.findChild<UrlPane*>()->CutURL1Click();
            } else if (scenario == "delete-url") {
                SelectRow(window.findChild<UrlPane*>()->view(), 0);
                window.findChild<UrlPane*>()->DeleteURL1Click();
            } else if (scenario == "help") {
                window.findChild<MainMenus*>()->Help_1Click();
            } else if (scenario == "update-tray") {
                window.findChild<UrlPane*>()->view()->setCurrentIndex(
                    window.findChild<UrlPane*>()->view()->model()->index(0, 0));
                window.findChild<UrlPane*>()->Update1Click();
                window.findChild<UrlPane*>()->updateDialog()->CheckBox4->setChecked(true);
                window.findChild<UrlPane*>()->updateDialog()->Btn1->click();
                QTimer::singleShot(2000, &window, [&window] {
                    window.ShowWindow2Click();
                    std::puts("shown");
                    std::fflush(stdout);
                });
            }
            std::puts("returned");
            std::fflush(stdout);
        });
    };
    return RunWorkbench(app, start);
}
