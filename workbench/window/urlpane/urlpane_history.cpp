// The capture history in the main window: URL > History... (also in the URL list's pop-up menu)
// and the marks of the URLs the last update changed.
#include "workbench/history/updatechanges.h"
#include "workbench/history/window/thistoryfrm.h"
#include "workbench/window/listselection.h"
#include "workbench/window/urllistmodel.h"
#include "workbench/window/urlpane/urlpane.h"
#include "workbench/window/windowshared.h"

#include <QMenu>
#include <QTreeView>

namespace lumora {

void UrlPane::BuildHistoryCommands(MainMenuActions& Menu) {
    Menu.Url->addSeparator();
    Menu.History1 = Menu.Url->addAction(QStringLiteral("&History..."));
    Menu.History1->setObjectName(QStringLiteral("History1"));
    PopupMenu1->addSeparator();
    Popup.History = PopupMenu1->addAction(QStringLiteral("History..."));
    for (QAction* entry : {Menu.History1, Popup.History})
        connect(entry, &QAction::triggered, this, &UrlPane::History1Click);
    // After the menus' own enabling rules: one URL chosen in an open project.
    const auto enable = [this, history = Menu.History1] {
        const bool url = !projectFolder_.isEmpty() && !urlRows_.isEmpty() && SelectedRow(ListViewURLs) >= 0;
        history->setEnabled(url);
        Popup.History->setEnabled(url);
    };
    connect(Menu.Url, &QMenu::aboutToShow, this, enable);
    connect(PopupMenu1, &QMenu::aboutToShow, this, enable);
}

void UrlPane::History1Click() {
    const int row = SelectedRow(ListViewURLs);
    if (shared_.isClosing() || projectFolder_.isEmpty() || row < 0 || row >= urlRows_.size())
        return;
    auto* window = new THistoryFrm(projectFolder_, urlList_[urlRows_.recordIndex(row)], window_);
    if (!window->problem().isEmpty())
        messages_.error(window->problem());
    window->show();
}

void UrlPane::ShowChangeMarks() {
    if (projectFolder_.isEmpty()) {
        urlModel_->setChangedKeys({});
        return;
    }
    QString renamed;
    urlModel_->setChangedKeys(ChangedKeys(ReadUpdateChanges(projectFolder_, &renamed)));
    if (!renamed.isEmpty())
        messages_.error(u"The record of the last update's changes was damaged; it was renamed to " + renamed +
                        u'.');
}

} // namespace lumora
