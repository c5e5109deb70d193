// The URL list's toolbar and pop-up menus, their enabling rules, and the toolbar rule of the
// whole window.

#include "workbench/window/icons.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/projectpane.h"
#include "workbench/window/reviewpane.h"
#include "workbench/window/toolbuttons.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace lumora {

namespace {

// The menu owns the action it returns, so callers keep the pointer and never delete it.
QAction* PopupEntry(QMenu* menu, const char* caption) {
    return menu->addAction(QString::fromLatin1(caption));
}

} // namespace

// Only creates the buttons and stores them in UrlButtons. UpdateToolButtons dereferences each of
// them, so this has to run before the first call there.
void TLumora::BuildUrlToolbar() {
    UrlButtons.NewUrl = AddFlatButton(ToolBar4, icons::NewUrl(), "New URL");
    UrlButtons.Cut = AddFlatButton(ToolBar4, icons::Cut(), "Cut");
    UrlButtons.Copy = AddFlatButton(ToolBar4, icons::Copy(), "Copy");
    UrlButtons.Paste = AddFlatButton(ToolBar4, icons::Paste(), "Paste");
    UrlButtons.DeleteSelected = AddFlatButton(ToolBar4, icons::DeleteSelected(), "Delete Selected URLs");
    UrlButtons.DeleteFailed = AddFlatButton(ToolBar4, icons::DeleteFailed(), "Delete Failed URLs");
    ToolBar4->addSeparator();
    UrlButtons.SelectAll = AddFlatButton(ToolBar4, icons::SelectAll(), "Select All");
    UrlButtons.DeselectAll = AddFlatButton(ToolBar4, icons::DeselectAll(), "Deselect All");
    UrlButtons.Invert = AddFlatButton(ToolBar4, icons::InvertSelection(), "Invert Selection");
    ToolBar4->addSeparator();
    UrlButtons.CheckUrl = AddFlatButton(ToolBar4, icons::CheckUrl(), "Check URL");
    // The strip gives the toolbar no more than it asks for when the layout is built; it asks for
    // all its buttons.
    ToolBar4->setMinimumWidth(ToolBar4->sizeHint().width());
}

void TLumora::BuildPopupMenus() {
    PopupMenu1 = new QMenu(this);
    Popup.OpenUrl = PopupEntry(PopupMenu1, "Open URL");
    PopupMenu1->addSeparator();
    Popup.NewUrl = PopupEntry(PopupMenu1, "New URL");
    Popup.NewUrl->setShortcut(QKeySequence(Qt::Key_Insert));
    Popup.EditUrl = PopupEntry(PopupMenu1, "Edit");
    Popup.DeleteUrl = PopupEntry(PopupMenu1, "Delete");
    Popup.DeleteUrl->setShortcut(QKeySequence(Qt::Key_Delete));
    PopupMenu1->addSeparator();
    Popup.CutUrl = PopupEntry(PopupMenu1, "Cut");
    Popup.CopyUrl = PopupEntry(PopupMenu1, "Copy");
    Popup.PasteUrl = PopupEntry(PopupMenu1, "Paste");
    // aboutToShow fires before the menu appears, so the entries take the state of that moment and
    // need no refresh when the selection changes.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TLumora::PopupMenu1Popup);
    // A scroll area reports this position in viewport coordinates. Mapping it from the view itself
    // would misplace the menu by the height of a visible header.
    connect(ListViewURLs, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListViewURLs->viewport()->mapToGlobal(at)); });
}

// With a project chosen and an empty URL list, New URL is enabled, Paste depends on the clip file,
// and the five entries that act on one URL are disabled.
void TLumora::PopupMenu1Popup() {
    const bool project = Projects->projectChosen();
    const bool url = project && !urlRows_.isEmpty() && SelectedRow(ListViewURLs) >= 0;
    Popup.NewUrl->setEnabled(project);
    // The file is looked up on disk at each opening, so a cut or copy made since the last one
    // counts.
    Popup.PasteUrl->setEnabled(project && QFile::exists(services_.paths.clipFile()));
    for (QAction* entry : {Popup.OpenUrl, Popup.EditUrl, Popup.DeleteUrl, Popup.CutUrl, Popup.CopyUrl})
        entry->setEnabled(url);
}

// ShowSelectedUrl returns early for a row it already shows; the buttons are updated even then,
// since the list may have changed around that row.
void TLumora::ListViewURLsSelectItem() {
    if (shared_->isClosing())
        return;
    ShowSelectedUrl();
    UpdateToolButtons();
}

// The buttons fall into three groups: those that need a selected URL, those that need a filled
// list, and those that need a project.
void TLumora::UpdateToolButtons() {
    const MenuContext c = menuContext();
    const bool urlChosen = !c.urlListEmpty && c.urlSelected;
    Buttons.Search->setEnabled(urlChosen);
    Buttons.UpdateProject->setEnabled(urlChosen);
    for (QToolButton* button : {UrlButtons.Cut, UrlButtons.Copy, UrlButtons.DeleteSelected,
                                UrlButtons.DeleteFailed, UrlButtons.CheckUrl})
        button->setEnabled(urlChosen);
    // These work on the list as a whole: with three URLs and none selected, Select All is enabled
    // while Cut is not.
    for (QToolButton* button : {UrlButtons.SelectAll, UrlButtons.DeselectAll, UrlButtons.Invert})
        button->setEnabled(!c.urlListEmpty);
    UrlButtons.NewUrl->setEnabled(c.projectSelected);
    UrlButtons.Paste->setEnabled(c.projectSelected && !c.urlClipboardEmpty);
}

} // namespace lumora
