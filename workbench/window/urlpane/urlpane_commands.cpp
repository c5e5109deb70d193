// The commands that change the open project's URLs: New, Edit, Delete, Delete Failed, Cut, Copy,
// Paste, the selection commands and Browse URL. Each changes the records first, then has urls.dat
// written off the window's thread, then refreshes the list from the records in memory.

#include "common/fixedtext.h"
#include "common/recordkey.h"
#include "common/timestamp.h"
#include "common/usermessages.h"
#include "workbench/dialogs/urldialog.h"
#include "workbench/review/reviewpages.h"
#include "workbench/store/backgroundtask.h"
#include "workbench/store/listfile.h"
#include "workbench/store/listroom.h"
#include "workbench/store/records.h"
#include "workbench/urls/urlclipboard.h"
#include "workbench/urls/urlfiles.h"
#include "workbench/urls/urlrecordedit.h"
#include "workbench/window/listselection.h"
#include "workbench/window/projectchoice.h"
#include "workbench/window/updatesession.h"
#include "workbench/window/urllistmodel.h"
#include "workbench/window/urlpane/urlpane.h"
#include "workbench/window/windowshared.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStringBuilder>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

namespace lumora {

namespace {

// The whole list as one selection range, so that selecting every row is one change, not many.
QItemSelection AllRows(const QAbstractItemModel* model) {
    const int rows = model->rowCount();
    const int columns = std::max(1, model->columnCount());
    return QItemSelection(model->index(0, 0), model->index(rows - 1, columns - 1));
}

} // namespace

void UrlPane::ConnectMenu(MainMenuActions& Menu, const MainToolButtons& Buttons) {
    const auto connectAll = [this](std::initializer_list<QObject*> senders, void (UrlPane::*handler)()) {
        for (QObject* sender : senders) {
            if (auto* action = qobject_cast<QAction*>(sender))
                connect(action, &QAction::triggered, this, handler);
            else if (auto* button = qobject_cast<QToolButton*>(sender))
                connect(button, &QToolButton::clicked, this, handler);
        }
    };
    connectAll({Menu.OpenURL1, Popup.OpenUrl}, &UrlPane::OpenURL1Click);
    connectAll({Menu.AddURL1, Popup.NewUrl, UrlButtons.NewUrl}, &UrlPane::AddURL1Click);
    connectAll({Menu.EditURL1, Popup.EditUrl}, &UrlPane::EditURL1Click);
    connectAll({Menu.DeleteURL1, Popup.DeleteUrl, UrlButtons.DeleteSelected}, &UrlPane::DeleteURL1Click);
    connectAll({UrlButtons.DeleteFailed}, &UrlPane::ToolButton25Click);
    connectAll({Menu.CutURL1, Popup.CutUrl, UrlButtons.Cut}, &UrlPane::CutURL1Click);
    connectAll({Menu.CopyURL1, Popup.CopyUrl, UrlButtons.Copy}, &UrlPane::CopyURL1Click);
    connectAll({Menu.PasteURL1, Popup.PasteUrl, UrlButtons.Paste}, &UrlPane::PasteURL1Click);
    connectAll({UrlButtons.SelectAll}, &UrlPane::ToolButton26Click);
    connectAll({UrlButtons.DeselectAll}, &UrlPane::ToolButton27Click);
    connectAll({Menu.CheckURL1, UrlButtons.CheckUrl}, &UrlPane::CheckURL1Click);
    connectAll({Menu.Search1, Buttons.Search}, &UrlPane::Search1Click);
    connectAll({UrlButtons.Invert}, &UrlPane::ToolButton28Click);
    connectAll({Menu.ImportURLsFromFile1}, &UrlPane::ImportURLsFromFile1Click);
    connectAll({Menu.ImportURLsFromClipboard1}, &UrlPane::ImportURLsFromClipboard1Click);
    connectAll({Menu.ImportURLsFromWebPage1}, &UrlPane::ImportURLsFromWebPage1Click);
    connectAll({Menu.GeneratePreview1}, &UrlPane::GeneratePreview1Click);
    connectAll({Menu.Update1, Buttons.UpdateProject}, &UrlPane::Update1Click);
    BuildHistoryCommands(Menu);
}

QList<int> UrlPane::SelectedUrlRows() const {
    QList<int> rows;
    for (const QModelIndex& index : ListViewURLs->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<QByteArray> UrlPane::KeysOfRows(const QList<int>& rows) const {
    QList<QByteArray> keys;
    keys.reserve(rows.size());
    for (int row : rows)
        keys.append(urlRows_.key(row, urlList_));
    return keys;
}

void UrlPane::SelectUrlRowNear(int row) {
    if (urlRows_.isEmpty())
        return;
    SelectRow(ListViewURLs, std::clamp(row, 0, static_cast<int>(urlRows_.size()) - 1));
}

void UrlPane::ShowRowsAfterRemoval(int remembered, const QList<qsizetype>& gone) {
    siteIcons_.reset(projectFolder_ + QStringLiteral("/Icon"));
    lastUrlRow_ = -1;
    Q_EMIT selectionCleared();
    // The rows that are left stay in their order: no sort of a long list on this thread.
    urlRows_.dropRecords(gone);
    RefreshUrls({});
    if (!urlRows_.isEmpty())
        SelectRow(ListViewURLs, 0);
    Q_EMIT reviewWanted();
    if (urlRows_.isEmpty())
        RemoveReviewPages();
    else
        SelectUrlRowNear(remembered);
}

void UrlPane::ClipAfterSaves(std::function<void()> clip) {
    update_->whenSaved([this, clip = std::move(clip)] {
        if (!shared_.isClosing())
            clip();
    });
}

void UrlPane::RemoveReviewPages() {
    lumora::RemoveReviewPages(projectFolder_);
}

void UrlPane::OpenURL1Click() {
    const int row = SelectedRow(ListViewURLs);
    if (shared_.isClosing() || urlRows_.isEmpty() || row < 0)
        return;
    const QByteArray address = urlRows_.cellText(row, UrlColumn::Url, urlList_);
    if (address.isEmpty())
        return;
    shared_.WithHtmlProgram([this, target = QString::fromUtf8(address)](const QString& program) {
        if (!shared_.isClosing())
            services_.openWith(program, target);
    });
}

void UrlPane::AddURL1Click() {
    if (!shared_.CommandMayStart() || urlsFile_.isEmpty())
        return;
    GuardScope guard(guards_.urlDialog);
    if (!guard.entered())
        return;
    TForm3 dialog(QStringLiteral("New URL:"), window_);
    shared_.RunModal(dialog);
    if (dialog.saved() && !ListRoom(urlList_, listFiles_.limits())
                               .take(kUrlFixedLength + dialog.Edit1->text().toUtf8().size())) {
        messages_.error(ListFullMessage(listFiles_.limits()));
    } else if (dialog.saved()) {
        AddUrlRecord(urlList_, dialog.Edit1->text().toUtf8(), shared_.project().recordFolder());
        SaveUrlListInBackground();
        const qsizetype added = urlList_.size() - 1;
        ShowRowsAfterAdding([this, added](bool rowsShown) {
            const qsizetype row = rowsShown ? urlRows_.rowOfRecord(added) : -1;
            if (row >= 0)
                SelectRow(ListViewURLs, int(row));
            Q_EMIT enablingChanged();
        });
    }
    Q_EMIT enablingChanged();
    window_->raise();
    window_->activateWindow();
}

void UrlPane::EditURL1Click() {
    const int row = SelectedRow(ListViewURLs);
    if (!shared_.CommandMayStart() || row < 0 || guards_.urlDialog)
        return;
    GuardScope guard(guards_.urlDialog);
    const QByteArray oldAddress = urlRows_.cellText(row, UrlColumn::Url, urlList_);
    TForm3 dialog(QStringLiteral("Edit URL:"), window_);
    dialog.Edit1->setText(QString::fromUtf8(oldAddress));
    shared_.RunModal(dialog);
    const QByteArray address = TrimValue(dialog.Edit1->text().toUtf8());
    if (!dialog.saved() || address == oldAddress)
        return;
    if (HasUrl(urlList_, address)) {
        messages_.error(QStringLiteral("URL already exists!     "));
        return;
    }
    ChangeUrlAddress(urlList_, urlRows_.recordIndex(row), address, NewTimeStamp());
    SaveUrlListInBackground();
    urlModel_->refreshRow(row);
    ShowSelectedUrl(true);
    window_->raise();
    window_->activateWindow();
}

void UrlPane::DeleteURL1Click() {
    const QList<int> selected = SelectedUrlRows();
    if (!shared_.CommandMayStart() || urlRows_.isEmpty() || selected.isEmpty() || openProjectRow_ < 0)
        return;
    const QString question = QStringLiteral("Do you want to delete selected items (") %
                             QString::number(selected.size()) % QStringLiteral(")?     ");
    if (!messages_.confirm(question))
        return;
    const int remembered = SelectedRow(ListViewURLs);
    shared_.LockWindow();
    const QList<QByteArray> keys = KeysOfRows(selected);
    QList<qsizetype> gone;
    TakeFirstRecordsWithKeys(urlList_, keys, &gone);
    for (const QByteArray& key : keys)
        DeleteUrlFiles(projectFolder_, key);
    SaveUrlListInBackground();
    ShowRowsAfterRemoval(remembered, gone);
    shared_.UnlockWindow();
    Q_EMIT enablingChanged();
}

void UrlPane::ToolButton25Click() {
    if (!shared_.CommandMayStart() || urlRows_.isEmpty())
        return;
    QList<int> failedRows;
    for (int row = 0; row < urlRows_.size(); ++row) {
        if (urlRows_.state(row, urlList_) == UrlState::Failed)
            failedRows.append(row);
    }
    const QList<QByteArray> failed = KeysOfRows(failedRows);
    if (failed.isEmpty())
        return;
    const QString question = QStringLiteral("Do you want to delete items (") %
                             QString::number(failed.size()) % QStringLiteral(")?     ");
    if (!messages_.confirm(question))
        return;
    const int remembered = SelectedRow(ListViewURLs);
    QList<qsizetype> gone;
    TakeFirstRecordsWithKeys(urlList_, failed, &gone);
    SaveUrlListInBackground();
    urlRows_.dropRecords(gone);
    RefreshUrls({});
    if (urlRows_.isEmpty()) {
        // Nothing is selected any more: the panes and the review browser go blank.
        Q_EMIT selectionCleared();
        lastUrlRow_ = -1;
    } else {
        SelectUrlRowNear(remembered);
    }
    Q_EMIT enablingChanged();
}

bool UrlPane::ClipUrls(const RecordList& records, bool forCut) {
    const UrlClipboard clipboard(services_.paths.clipFolder());
    QString failure;
    if (clipboard.fill(projectFolder_, records, forCut, &failure))
        return true;
    messages_.error(QStringLiteral("Unable to put the URLs on the URL clipboard: %1.\nNothing was %2.    ")
                        .arg(failure, forCut ? QStringLiteral("cut") : QStringLiteral("copied")));
    return false;
}

void UrlPane::CutURL1Click() {
    const QList<int> selected = SelectedUrlRows();
    if (!shared_.CommandMayStart() || selected.isEmpty())
        return;
    const int remembered = SelectedRow(ListViewURLs);
    const QList<QByteArray> keys = KeysOfRows(selected);
    // The lock comes first: the old clip is emptied off this thread, and events come in meanwhile.
    shared_.LockWindow();
    ClipAfterSaves([this, keys, remembered] {
        RunInBackground(
            this, [folder = services_.paths.clipFolder()] { return UrlClipboard(folder).clear(); },
            [this, keys, remembered](bool) { CutToEmptiedClip(keys, remembered); });
    });
}

void UrlPane::CutToEmptiedClip(const QList<QByteArray>& keys, int remembered) {
    const RecordList clipped = FirstRecordsWithKeys(urlList_, keys);
    // The records leave the project only once the clipboard holds them and their files, and the
    // files only once the project is saved without them.
    if (clipped.isEmpty() || sessionEnd_.isRequested() || !ClipUrls(clipped, true)) {
        shared_.UnlockWindow();
        Q_EMIT enablingChanged();
        return;
    }
    QList<qsizetype> gone;
    const QHash<QByteArray, QByteArray> taken = TakeFirstRecordsWithKeys(urlList_, keys, &gone);
    ShowRowsAfterRemoval(remembered, gone);
    // The window stays held until the list has landed and the files are gone; an end of the
    // program meanwhile writes the list first and lands here before the shutdown goes on.
    SaveUrlListInBackground([this, taken, folder = projectFolder_](bool saved) {
        for (auto record = taken.cbegin(); saved && record != taken.cend(); ++record)
            DeleteUrlFiles(folder, record.key());
        if (shared_.isClosing())
            return;
        shared_.UnlockWindow();
        Q_EMIT enablingChanged();
    });
}

void UrlPane::CopyURL1Click() {
    const QList<int> selected = SelectedUrlRows();
    if (!shared_.CommandMayStart() || selected.isEmpty())
        return;
    RecordList clipped;
    for (int row : selected) {
        const qsizetype record = urlRows_.recordIndex(row);
        if (record >= 0 && record < urlList_.size())
            clipped.append(urlList_[record]);
    }
    shared_.LockWindow();
    ClipAfterSaves([this, clipped] {
        RunInBackground(
            this, [folder = services_.paths.clipFolder()] { return UrlClipboard(folder).clear(); },
            [this, clipped](bool) { CopyToEmptiedClip(clipped); });
    });
}

void UrlPane::CopyToEmptiedClip(const RecordList& clipped) {
    if (!clipped.isEmpty() && !sessionEnd_.isRequested())
        ClipUrls(clipped, false);
    shared_.UnlockWindow();
    Q_EMIT enablingChanged();
}

void UrlPane::PasteURL1Click() {
    const UrlClipboard clipboard(services_.paths.clipFolder());
    if (!shared_.CommandMayStart() || urlsFile_.isEmpty() || !clipboard.isFull())
        return;
    const RecordList lines = clipboard.readRecords();
    // The whole clipboard fits, or nothing is pasted.
    ListRoom room(urlList_, listFiles_.limits());
    for (const QByteArray& line : lines) {
        if (line.size() > kUrlFixedLength - 1 && !room.take(line.size())) {
            messages_.error(ListFullMessage(listFiles_.limits()));
            return;
        }
    }
    const int remembered = std::max(0, SelectedRow(ListViewURLs));
    shared_.LockWindow();
    const QByteArray folderName = shared_.project().recordFolder();
    for (const QByteArray& line : lines) {
        if (line.size() <= kUrlFixedLength - 1)
            continue; // too short to hold the fixed fields
        const QByteArray oldKey = TrimValue(ReadUrlField(line, UrlField::Key));
        const QByteArray newKey = NewRecordKey();
        urlList_.append(line);
        WriteUrlField(urlList_, urlList_.size() - 1, newKey, UrlField::Key);
        WriteUrlField(urlList_, urlList_.size() - 1, folderName, UrlField::ProjectFolder);
        clipboard.giveFiles(oldKey, projectFolder_, newKey);
    }
    if (!lines.isEmpty()) {
        SaveUrlListInBackground();
        ShowRowsAfterAdding([this, remembered](bool rowsShown) {
            if (rowsShown)
                SelectUrlRowNear(remembered);
            Q_EMIT enablingChanged();
        });
    }
    shared_.UnlockWindow();
    Q_EMIT enablingChanged();
}

void UrlPane::ToolButton26Click() {
    if (shared_.isClosing() || urlRows_.isEmpty())
        return;
    ListViewURLs->selectionModel()->select(AllRows(urlModel_),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Q_EMIT enablingChanged();
}

void UrlPane::ToolButton27Click() {
    if (shared_.isClosing() || urlRows_.isEmpty() || SelectedRow(ListViewURLs) < 0)
        return;
    ListViewURLs->selectionModel()->clearSelection();
    Q_EMIT enablingChanged();
}

void UrlPane::ToolButton28Click() {
    if (shared_.isClosing() || urlRows_.isEmpty())
        return;
    ListViewURLs->selectionModel()->select(AllRows(urlModel_),
                                           QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    Q_EMIT enablingChanged();
}

} // namespace lumora
