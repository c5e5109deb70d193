// The selection panels: the properties pane of the selected URL with its three-way switch, and the
// review view with the embedded browser and its toolbar.
#include "browser/browsercontrol.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/propertiespane.h"
#include "workbench/window/reviewpane.h"
#include "workbench/window/selecteddetails.h"
#include "workbench/window/selectionpanels.h"
#include "workbench/window/toolbuttons.h"
#include "workbench/window/updatesession.h"
#include "workbench/window/urllistmodel.h"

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

void TLumora::OpenProjectList() {
    // A damaged record names no folder: the project opens empty and nothing is created.
    urlList_.clear();
    urlRows_.clear();
    if (!urlsFile_.isEmpty()) {
        update_->settleSaves();
        listFiles_.open(urlsFile_, urlList_);
    }
    siteIcons_.reset(projectFolder_.isEmpty() ? QString() : projectFolder_ + QStringLiteral("/Icon"));
    ShowChangeMarks();
    lastUrlRow_ = -1;
    ClearSelectionPanels();

    urlRows_.rebuild(urlList_);
    SortAndRefreshUrls({});
    if (!urlRows_.isEmpty())
        SelectRow(ListViewURLs, 0);
    Review->ShowReviewPage();
}

void TLumora::CloseProjectList() {
    urlList_.clear();
    urlRows_.clear();
    urlModel_->refresh();
    ShowChangeMarks();
    siteIcons_.reset({});
    lastUrlRow_ = -1;
    StatusBar1->setUrlCount(0);
    ClearSelectionPanels();
}

void TLumora::ClearSelectionPanels() {
    Selection->Clear();
    Review->NavigateReview(QUrl(QStringLiteral("about:blank")));
}

void TLumora::ShowSelectedUrl(bool force) {
    const int row = SelectedRow(ListViewURLs);
    if (shared_->isClosing() || urlRows_.isEmpty() || row < 0 || showingSelection_ ||
        (row == lastUrlRow_ && !force))
        return;
    showingSelection_ = true;
    lastUrlRow_ = row;
    Selection->ShowUrl(urlRows_.row(row, urlList_));
    // The review view holds the review page again; a page it already shows is not loaded anew.
    if (showMode_ == 1)
        Review->ShowReviewPageAgain();
    showingSelection_ = false;
}

} // namespace lumora
