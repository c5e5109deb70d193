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
