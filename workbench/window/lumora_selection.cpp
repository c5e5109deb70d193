// The selection panels: the properties pane of the selected URL with its three-way switch, and the
// review view with the embedded browser and its toolbar.
#include "browser/browsercontrol.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/propertiespane.h"
#include "workbench/window/reviewpane.h"
#include "workbench/window/selecteddetails.h"
#include "workbench/window/toolbuttons.h"

#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>

namespace lumora {

namespace {

QToolButton* SwitchButton(QToolBar* bar, QStyle::StandardPixmap icon, const char* caption) {
    auto* button = new QToolButton(bar);
    button->setAutoRaise(true);
    button->setIcon(bar->style()->standardIcon(icon));
    button->setText(QString::fromLatin1(caption));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setAutoExclusive(true);
    bar->addWidget(button);
    return button;
}

} // namespace

void TLumora::BuildSelectionPanels() {
    ToolBCheck11 = SwitchButton(ToolBar5, QStyle::SP_FileDialogDetailedView, "Properties ");
    ToolBCheck12 = SwitchButton(ToolBar5, QStyle::SP_FileIcon, "  HTML");
    ToolBCheck13 = SwitchButton(ToolBar5, QStyle::SP_FileDialogContentsView, " Text");
    ToolBCheck11->setChecked(true);
    connect(ToolBCheck11, &QToolButton::clicked, this,
            [this] { PropertiesPane->setPage(TPropertiesPane::Page::Properties); });
    connect(ToolBCheck12, &QToolButton::clicked, this,
            [this] { PropertiesPane->setPage(TPropertiesPane::Page::Html); });
    connect(ToolBCheck13, &QToolButton::clicked, this,
            [this] { PropertiesPane->setPage(TPropertiesPane::Page::Text); });
}

void TLumora::ClearSelectionPanels() {
    PropertiesPane->clear();
    screenshotPath_.clear();
    Review->NavigateReview(QUrl(QStringLiteral("about:blank")));
}

void TLumora::ShowSelectedUrl(bool force) {
    const int row = SelectedRow(ListViewURLs);
    if (shared_->isClosing() || urlRows_.isEmpty() || row < 0 || showingSelection_ ||
        (row == lastUrlRow_ && !force))
        return;
    showingSelection_ = true;
    lastUrlRow_ = row;
    const SelectedUrlDetails details = ReadSelectedUrl(urlRows_.row(row, urlList_), projectFolder_, locale());
    PropertiesPane->clear();
    PropertiesPane->show(details);
    Label1->setText(details.title);
    screenshotPath_ = details.screenshotPath;
    // The review view holds the review page again; a page it already shows is not loaded anew.
    if (showMode_ == 1)
        Review->ShowReviewPageAgain();
    showingSelection_ = false;
}

} // namespace lumora
