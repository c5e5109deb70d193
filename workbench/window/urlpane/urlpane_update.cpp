// The update of the open project: the Update Project command, the update dialog's Update and Stop,
// and the run's host, which merges every worker's result into the URL list and has it saved.
#include "common/fixedtext.h"
#include "common/timestamp.h"
#include "common/usermessages.h"
#include "workbench/dialogs/stopfrm.h"
#include "workbench/dialogs/updatepreviewfrm.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/update/resultmerge.h"
#include "workbench/update/updatecommand.h"
#include "workbench/window/listselection.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/projectchoice.h"
#include "workbench/window/projectlistmodel.h"
#include "workbench/window/updatesession.h"
#include "workbench/window/urllistmodel.h"
#include "workbench/window/urlpane/urlpane.h"
#include "workbench/window/windowshared.h"

#include <QCheckBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <vector>

namespace lumora {

namespace {

const QString kUpdateCompleted = QStringLiteral("Update completed!     ");
const QString kClosingUpdate = QStringLiteral("Closing Update...");

} // namespace

void UrlPane::Update1Click() {
    if (shared_.isClosing() || urlRows_.isEmpty() || SelectedRow(ListViewURLs) < 0 ||
        !projects_.projectChosen())
        return;
    Q_EMIT updateButtonDown(false);
    Q_EMIT updateButtonDown(true);
    if (!updateDialog_) {
        updateDialog_ = new TUpdatePreviewFrm(window_);
        connect(updateDialog_, &TUpdatePreviewFrm::updateRequested, this, &UrlPane::UpdateBtn1Click);
        connect(updateDialog_, &TUpdatePreviewFrm::updateNotOkRequested, this, &UrlPane::UpdateNotOkClick);
        connect(updateDialog_, &TUpdatePreviewFrm::stopRequested, this, &UrlPane::StopUpdate);
        connect(updateDialog_, &TUpdatePreviewFrm::threadCountChanged, this,
                [this](int count) { settings_.threadCount = count; });
        connect(updateDialog_, &TUpdatePreviewFrm::trayRequested, this, &UrlPane::trayRequested);
        connect(updateDialog_, &TUpdatePreviewFrm::closedWhileIdle, this, [this] {
            Q_EMIT updateButtonDown(false);
            Q_EMIT trayDismissed();
        });
    }
    if (!updateDialog_->isVisible()) {
        updateDialog_->setThreadCount(settings_.threadCount);
        updateDialog_->show();
    }
    updateDialog_->raise();
    updateDialog_->activateWindow();
}

TStopFrm* UrlPane::stopOverlay() const {
    return update_->overlay();
}

bool UrlPane::stopRequested() const {
    return update_->stopRequested();
}

void UrlPane::UpdateBtn1Click() {
    BeginDialogUpdate(UpdateRows::ByChoice);
}

void UrlPane::UpdateNotOkClick() {
    BeginDialogUpdate(UpdateRows::NotOk);
}

void UrlPane::BeginDialogUpdate(UpdateRows rows) {
    if (!updateDialog_ || shared_.updateRunActive())
        return;
    updateDialog_->setRunning(true);
    shared_.LockWindow();
    Q_EMIT enablingChanged();
    Q_EMIT updating(true);
    if (updateDialog_->minimizeToTray())
        Q_EMIT trayRequested();
    if (!StartUpdateRun(UpdateChoice{updateDialog_->startFromSelected(), updateDialog_->updateSelected()},
                        rows))
        UpdateDialogEnded(false);
}

// The dialog's side of the end: the windows come back, the completion is told when the run
// completed, the lock goes.
void UrlPane::UpdateDialogEnded(bool runCompleted) {
    Q_EMIT updating(false);
    for (qsizetype row = 0; row < urlRows_.size(); ++row) {
        if (urlRows_.activityMark(row) == '1') {
            urlRows_.setActivityMark(row, '0');
            urlModel_->refreshRow(int(row));
        }
    }
    updateDialog_->setRunning(false);
    Q_EMIT windowsBack();
    if (updateDialog_->isVisible())
        updateDialog_->raise();
    if (runCompleted && !update_->stopRequested() && !shared_.isClosing())
        messages_.information(kUpdateCompleted);
    shared_.UnlockWindow();
    Q_EMIT enablingChanged();
    if (updateDialog_->isVisible())
        updateDialog_->showNormal();
}

void UrlPane::StopUpdate() {
    if (update_->overlay() || !shared_.updateRunActive())
        return;
    update_->requestStop();
    auto* overlay = new TStopFrm(
        kClosingUpdate, [this] { return shared_.updateRunActive(); }, TStopFrm::kNoTimeLimit, false, counter_,
        window_);
    overlay->setAttribute(Qt::WA_DeleteOnClose);
    connect(overlay, &TStopFrm::closed, this, [this] { Q_EMIT enablingChanged(); });
    update_->setOverlay(overlay);
    overlay->show();
    if (updateDialog_)
        updateDialog_->hide();
    Q_EMIT updateButtonDown(false);
}

bool UrlPane::StartUpdateRun(const UpdateChoice& dialogChoice, UpdateRows rows) {
    // The rows the run walks keep their order: not while a sort of them is under way.
    if (shared_.updateRunActive() || sortingUrls() || SelectedRow(ListViewURLs) < 0)
        return false;
    // The URLs not Ok are a selection of their own: the run takes those rows only.
    const UpdateChoice choice = rows == UpdateRows::NotOk ? UpdateChoice{false, true} : dialogChoice;
    update_->begin();

    UpdateRunHost host;
    host.rowCount = [this] {
        return urlRows_.size();
    };
    if (rows == UpdateRows::NotOk) {
        // Taken when the run starts: a merge that ends "Ok" changes nothing of what the run takes.
        auto notOk = std::make_shared<std::vector<bool>>();
        for (qsizetype row = 0; row < urlRows_.size(); ++row)
            notOk->push_back(!UpdateEndedOk(urlList_[urlRows_.recordIndex(row)]));
        host.isSelected = [notOk](qsizetype row) {
            return row >= 0 && row < qsizetype(notOk->size()) && (*notOk)[size_t(row)];
        };
    } else {
        // Taken when the run starts, from the selection's ranges, in one pass: asking the view row
        // by row costs a walk over every range for each of a hundred thousand rows. The window is
        // locked while the run goes on, so the selection stays as it was.
        auto selected = std::make_shared<std::vector<bool>>(std::size_t(urlRows_.size()), false);
        for (const QItemSelectionRange& range : ListViewURLs->selectionModel()->selection()) {
            for (int row = std::max(range.top(), 0); row <= range.bottom() && row < urlRows_.size(); ++row)
                (*selected)[std::size_t(row)] = true;
        }
        host.isSelected = [selected](qsizetype row) {
            return row >= 0 && row < qsizetype(selected->size()) && (*selected)[size_t(row)];
        };
    }
    host.commandFor = [this](qsizetype row) {
        std::optional<LoadCommand> command =
            UpdateCommandFor(projectFolder_, urlRows_.row(row, urlList_), settings_);
        if (!command)
            update_->countLeftOut(); // told once, at the run's end
        return command;
    };
    host.handedOver = [this](qsizetype row) {
        urlRows_.setActivityMark(row, '1');
        urlModel_->refreshRow(int(row));
        ListViewURLs->scrollTo(urlModel_->index(int(row), 0));
        if (row == SelectedRow(ListViewURLs))
            ShowSelectedUrl(true);
    };
    host.merge = [this](qsizetype row, const QByteArray& block) {
        MergeUpdateResult(row, block);
    };
    host.threadCount = [this] {
        return settings_.threadCount;
    };
    KeepHistoryOfRun(host);

    if (updateDialog_)
        updateDialog_->startProgress(int(UpdateRun::CountRows(host, choice)));
    shared_.setUpdateRunActive(true);
    Q_EMIT enablingChanged();
    switch (update_->run().start(std::move(host), choice)) {
    case UpdateRun::Start::Started:
        return true;
    case UpdateRun::Start::NoResultBlocks:
        messages_.error(u"Unable to start the update: the result blocks cannot be created (" +
                        update_->run().blockError() + u").");
        break;
    case UpdateRun::Start::AlreadyRunning:
        break;
    }
    shared_.setUpdateRunActive(false);
    Q_EMIT enablingChanged();
    return false;
}

// The run is over: the list is saved once more, then the end steps follow: the project's update
// time, then the review pages, and the end of the run's history.
void UrlPane::UpdateRunEnded(UpdateRun::End end) {
    if (end == UpdateRun::End::Closing || shared_.isClosing()) {
        shared_.setUpdateRunActive(false);
        return;
    }
    update_->whenSaved([this] {
        if (shared_.isClosing())
            return;
        update_->closeOverlay();
        if (CaptureHistory* history = update_->history())
            history->finish();
        Q_EMIT projectUpdated();
        // The pages of a long list take seconds: they are written off this thread while the run
        // still holds the window.
        GenerateReviewsInBackground([this] {
            if (shared_.isClosing())
                return;
            const auto release = [this] {
                if (shared_.isClosing())
                    return;
                shared_.setUpdateRunActive(false);
                if (const int leftOut = update_->leftOut())
                    messages_.error(QStringLiteral("Unable to create the folders of the project in \"%1\".\n"
                                                   "URLs not updated: %2.    ")
                                        .arg(QDir::toNativeSeparators(projectFolder_))
                                        .arg(leftOut));
                if (updateDialog_ && updateDialog_->isRunning())
                    UpdateDialogEnded(true);
            };
            // The history's last comparisons and its record of the run go on in the project
            // folder: the window stays held until they end, so that no other run or project
            // comes in beside them.
            CaptureHistory* history = update_->history();
            if (!history || history->settledNow())
                release();
            else
                connect(history, &CaptureHistory::settled, this, release, Qt::SingleShotConnection);
        });
    });
}

void UrlPane::KeepHistoryOfRun(UpdateRunHost& host) {
    CaptureHistory& history = update_->beginHistory(
        projectFolder_, HistoryLimits{settings_.historyCaptures, qint64(settings_.historyMiB) << 20});
    connect(&history, &CaptureHistory::problem, this, [this](const QString& text) { messages_.error(text); });
    connect(&history, &CaptureHistory::compared, this,
            [this](const QByteArray& key, bool changed) { urlModel_->setChanged(key, changed); });
    AttachHistory(host, history, [this](qsizetype row) { return urlList_[urlRows_.recordIndex(row)]; });
}

void UrlPane::MergeUpdateResult(qsizetype row, const QByteArray& block) {
    if (row < 0 || row >= urlRows_.size())
        return;
    const MergedResult merged = MergeResultIntoRecord(urlList_, urlRows_.recordIndex(row), block);
    // The update may have brought a site icon: the row shows it at once.
    siteIcons_.forget(urlRows_.key(row, urlList_));
    urlRows_.setActivityMark(row, '0');
    urlRows_.setUnanswered(row, merged.unanswered);
    if (merged.failed) {
        const int failed = update_->countFailure();
        if (updateDialog_)
            updateDialog_->showFailed(failed);
    }
    SaveUrlListSoon();
    urlModel_->refreshRow(int(row));
    if (row == SelectedRow(ListViewURLs))
        ShowSelectedUrl(true);
    if (updateDialog_)
        updateDialog_->advanceProgress();
}

} // namespace lumora
