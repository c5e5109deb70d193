// The URL check of the open project: the Check URL command and the check window's view of the URL
// list, which marks the rows being checked, writes every status into its record and has the list
// saved in the background as the statuses come in and once more at the end.
#include "common/timestamp.h"
#include "workbench/checker/checkplan.h"
#include "workbench/checker/checkurlsfrm.h"
#include "workbench/window/listselection.h"
#include "workbench/window/updatesession.h"
#include "workbench/window/urllistmodel.h"
#include "workbench/window/urlpane/urlpane.h"
#include "workbench/window/windowshared.h"

#include <QItemSelectionModel>
#include <QToolButton>
#include <QTreeView>

namespace lumora {

void UrlPane::CheckURL1Click() {
    if (!shared_.CommandMayStart() || urlRows_.isEmpty() || SelectedRow(ListViewURLs) < 0)
        return;
    GuardScope guard(guards_.checkUrl);
    if (!guard.entered())
        return;
    UrlButtons.CheckUrl->setDown(true);
    TCheckURLsFrm dialog(UrlCheckHost(), counter_, messages_, window_);
    // The program asked to end during the check: the check stops and saves, the dialog closes.
    connect(&sessionEnd_, &SessionEnd::requested, &dialog, &TCheckURLsFrm::AbandonCheck);
    shared_.RunModal(dialog);
    window_->raise();
    window_->activateWindow();
    UrlButtons.CheckUrl->setDown(false);
}

CheckUrlsHost UrlPane::UrlCheckHost() {
    CheckUrlsHost host;
    host.rowCount = [this] {
        return urlRows_.size();
    };
    host.isSelected = [this](qsizetype row) {
        return ListViewURLs->selectionModel()->isRowSelected(int(row), QModelIndex());
    };
    host.selectFirstWhenNone = [this] {
        if (SelectedRow(ListViewURLs) < 0)
            SelectRow(ListViewURLs, 0);
    };
    host.address = [this](qsizetype row) {
        return urlRows_.cellText(row, UrlColumn::Url, urlList_);
    };
    host.proxy = [this] {
        return ProxyLoginOf(settings_);
    };
    host.markChecking = [this](qsizetype row) {
        if (shared_.isClosing() || row < 0 || row >= urlRows_.size())
            return;
        urlRows_.setActivityMark(row, '2');
        urlModel_->refreshRow(int(row));
        ListViewURLs->scrollTo(urlModel_->index(int(row), 0));
    };
    host.record = [this](qsizetype row, int status) {
        if (shared_.isClosing() || row < 0 || row >= urlRows_.size())
            return;
        RecordCheckResult(urlList_, urlRows_.recordIndex(row), status, NewTimeStamp());
        urlRows_.setActivityMark(row, '0');
        urlRows_.setStatusCleared(row, false);
        urlModel_->refreshRow(int(row));
        if (row == SelectedRow(ListViewURLs))
            ShowSelectedUrl(true);
        // Saved while the check goes on, at most once a second and off this thread, so that an
        // end of the program in the middle of a long check keeps what was found.
        SaveUrlListSoon();
    };
    host.endCheck = [this] {
        // The last statuses go through the background saver at once: a list of a hundred
        // thousand URLs takes a while to write, and a later save of the window waits for this one.
        SaveUrlListSoon();
        update_->saver().flush();
        for (qsizetype row = 0; row < urlRows_.size(); ++row) {
            if (urlRows_.activityMark(row) == '2') {
                urlRows_.setActivityMark(row, '0');
                urlRows_.setStatusCleared(row, true);
                urlModel_->refreshRow(int(row));
            }
        }
    };
    return host;
}

} // namespace lumora
