// The imports of the "Import URL" submenu: from a file, from the system clipboard and through the
// web page loader. The links of a file or the clipboard are collected by a UrlImport on a thread
// of its own while the window stays locked; its records are then added and saved in one go.

#include "browser/browsercontrol.h"
#include "common/usermessages.h"
#include "workbench/loader/webloaderfrm.h"
#include "workbench/rows/rowssorter.h"
#include "workbench/store/listroom.h"
#include "workbench/urls/urlimport.h"
#include "workbench/urls/urlrecordedit.h"
#include "workbench/window/icons.h"
#include "workbench/window/listselection.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/projectchoice.h"
#include "workbench/window/updatesession.h"
#include "workbench/window/urllistmodel.h"
#include "workbench/window/urlpane/urlpane.h"
#include "workbench/window/windowshared.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProgressBar>
#include <QStringBuilder>
#include <QTreeView>
#include <numeric>

namespace lumora {

namespace {

// Each type's description as the user reads it, and its patterns for the dialog. Web archives are
// written as .mhtml by today's browsers.
const QString kImportFilters = QStringLiteral(
    "HTML document(*.html;*.htm) (*.html *.htm);;Web Archive, single file(*.mht) (*.mht *.mhtml);;"
    "Text file(*.txt) (*.txt);;All files(*.*) (*)");

QString NotSavedText(const QString& why) {
    return u"Nothing was added: the URL list could not be saved (" % why % u").     ";
}

const QString kProjectChangedText =
    QStringLiteral("Nothing was added: another project was opened while the URLs were collected.     ");

} // namespace

void UrlPane::ImportURLsFromFile1Click() {
    if (!shared_.CommandMayStart() || import_ || urlsFile_.isEmpty())
        return;
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.caption = QStringLiteral("Open:");
    request.folder = settings_.importDirectory;
    request.filters = kImportFilters;
    request.selectedFilter = kImportFilters.section(QStringLiteral(";;"), 0, 0);
    const QString path = services_.dialogs.chooseFiles(request, window_).file().trimmed();
    if (path.isEmpty() || !shared_.CommandMayStart())
        return;
    settings_.importDirectory = QFileInfo(path).absolutePath();
    StartImport([&path](UrlImport& job) { job.startFile(path); });
}

void UrlPane::ImportURLsFromClipboard1Click() {
    if (!shared_.CommandMayStart() || import_ || urlsFile_.isEmpty())
        return;
    const QMimeData* clipped = QGuiApplication::clipboard()->mimeData();
    if (!clipped || !clipped->hasText())
        return;
    const QString text = clipped->text();
    if (text.trimmed().isEmpty())
        return;
    StartImport([&text](UrlImport& job) { job.startText(text); });
}

void UrlPane::StartImport(const std::function<void(UrlImport&)>& start) {
    shared_.LockWindow();
    Q_EMIT enablingChanged();
    QProgressBar* bar = StatusBar1->progressBar();
    bar->setRange(0, UrlImport::kProgressMaximum);
    bar->setValue(0);
    bar->show();
    import_ = NewImport();
    connect(import_.get(), &UrlImport::progressChanged, bar, &QProgressBar::setValue);
    const QString listFile = urlsFile_;
    connect(import_.get(), &UrlImport::finished, this, [this, listFile](const ImportOutcome& outcome) {
        AddImportedRecords(outcome, listFile, [this, outcome](const ImportResult& result) {
            if (shared_.isClosing())
                return;
            StatusBar1->progressBar()->hide();
            shared_.UnlockWindow();
            Q_EMIT enablingChanged();
            if (!outcome.readable || sessionEnd_.isRequested())
                return;
            if (result.failure.isEmpty())
                messages_.information(AddedUrlsText(result.added, outcome.skipped));
            else
                messages_.error(result.failure);
        });
    });
    start(*import_);
}

std::unique_ptr<UrlImport> UrlPane::NewImport() {
    return std::make_unique<UrlImport>(ProxyCredentialsOf(settings_), shared_.project().recordFolder(),
                                       ListRoom(urlList_, listFiles_.limits()));
}

void UrlPane::AddImportedRecords(const ImportOutcome& outcome, const QString& listFile,
                                 std::function<void(const ImportResult&)> then) {
    // The import goes once its signal has returned.
    import_.release()->deleteLater();
    if (shared_.isClosing())
        return;
    ImportResult result;
    // The links belong to the list they were collected for: another project's list never gets them.
    if (urlsFile_.isEmpty() || urlsFile_ != listFile) {
        if (!sessionEnd_.isRequested())
            result.failure = kProjectChangedText;
        then(result);
        return;
    }
    // The program is asked to end: the import stops here, having changed nothing.
    if (sessionEnd_.isRequested() || outcome.records.isEmpty()) {
        if (outcome.tooLarge)
            result.failure = ListFullMessage(listFiles_.limits());
        then(result);
        return;
    }
    if (!RecordsFit(outcome.records)) {
        result.failure = ListFullMessage(listFiles_.limits());
        then(result);
        return;
    }
    if (!listFiles_.mayWrite(urlsFile_)) {
        result.failure = NotSavedText(QStringLiteral("the damaged file there could not be renamed aside"));
        then(result);
        return;
    }
    const qsizetype before = urlList_.size();
    urlList_.append(outcome.records);
    // A long list takes seconds to compress and write: that happens off this thread, and the
    // window stays locked until the list has landed and its rows show. Only a list that landed
    // counts: a failed save takes the records out again, so that the list in memory is the one
    // on disk.
    auto failure = std::make_shared<QString>();
    const QString path = urlsFile_;
    const QMetaObject::Connection watch =
        connect(&update_->saver(), &CoalescedListSaver::saved, this,
                [failure, path](const QString& saved, bool ok, const QString& error) {
                    if (saved == path && !ok)
                        *failure = error.isEmpty() ? QStringLiteral("the file could not be written") : error;
                });
    SaveUrlListSoon();
    const qsizetype added = outcome.records.size();
    // The save and the rows go on side by side; the outcome follows once both are there.
    auto waiting = std::make_shared<int>(2);
    const auto bothLanded = [this, waiting, watch, failure, before, added, path, then = std::move(then)] {
        if (--*waiting > 0)
            return;
        disconnect(watch);
        if (shared_.isClosing())
            return;
        ImportResult landed;
        if (failure->isEmpty()) {
            landed.added = added;
        } else {
            if (urlsFile_ == path && urlList_.size() == before + added) {
                // The rows go with their records at once, the others keep their sorted order: no
                // row may name a record that is gone, not even while a sort would run.
                QList<qsizetype> gone(urlList_.size() - before);
                std::iota(gone.begin(), gone.end(), before);
                urlList_.resize(before);
                urlRows_.dropRecords(gone);
                RefreshUrls({});
                if (!urlRows_.isEmpty()) {
                    SelectRow(ListViewURLs, 0);
                    ListViewURLs->scrollTo(urlModel_->index(0, 0));
                }
            }
            landed.failure = NotSavedText(*failure);
        }
        then(landed);
    };
    ShowImportedRows(bothLanded);
    update_->whenSaved(bothLanded);
}

bool UrlPane::RecordsFit(const RecordList& records) const {
    ListRoom room(urlList_, listFiles_.limits());
    for (const QByteArray& record : records) {
        if (!room.take(record.size()))
            return false;
    }
    return true;
}

void UrlPane::ShowImportedRows(std::function<void()> shown) {
    ShowRowsAfterAdding([this, shown = std::move(shown)](bool rowsShown) {
        if (rowsShown && !urlRows_.isEmpty()) {
            SelectRow(ListViewURLs, 0);
            ListViewURLs->scrollTo(urlModel_->index(0, 0));
        }
        if (shown)
            shown();
    });
}

void UrlPane::ShowRowsAfterAdding(std::function<void(bool rowsShown)> shown) {
    if (urlList_.size() < services_.backgroundSortRows) {
        urlRows_.rebuild(urlList_);
        SortAndRefreshUrls({});
        shown(true);
        return;
    }
    // The rows of a long list are built and sorted off this thread; until they come the view
    // keeps the rows it had, which still name the same records.
    const WindowSettings& w = settings_.window;
    urlSorter_->start(RowsSource::Rebuilt, UrlColumnFromCaption(w.sortColURLs), w.sortPlusURLs != 0,
                      [this, shown = std::move(shown)](std::optional<UrlRows> sorted) {
                          const bool rowsShown = sorted && !shared_.isClosing();
                          if (rowsShown) {
                              urlRows_.adopt(std::move(*sorted));
                              RefreshUrls({});
                          }
                          shown(rowsShown);
                      });
}

// The loader's links: collected and made records on the import's thread, then added and saved
// as an import's are; the loader hears the outcome.
void UrlPane::AddPageLinks(PageLinks page, std::function<void(const ImportResult&)> done) {
    if (shared_.isClosing() || import_ || urlsFile_.isEmpty()) {
        ImportResult busy;
        busy.failure = QStringLiteral("Nothing was added: the project is busy.     ");
        done(busy);
        return;
    }
    import_ = NewImport();
    // The loader does not lock the window: the user may open another project meanwhile.
    const QString listFile = urlsFile_;
    connect(import_.get(), &UrlImport::finished, this,
            [this, listFile, done = std::move(done)](const ImportOutcome& outcome) {
                const SkipCounts skipped = outcome.skipped;
                AddImportedRecords(outcome, listFile, [done, skipped](ImportResult result) {
                    result.skipped = skipped;
                    done(result);
                });
            });
    import_->startLinks(std::move(page));
}

void UrlPane::ImportURLsFromWebPage1Click() {
    if (!shared_.CommandMayStart() || import_ || urlsFile_.isEmpty())
        return;
    GuardScope guard(guards_.webLoader);
    if (!guard.entered())
        return;
    WebLoaderServices loaderServices;
    loaderServices.messages = &messages_;
    loaderServices.dialogs = services_.dialogs;
    loaderServices.clock = &counter_;
    loaderServices.proxy = ProxyCredentialsOf(settings_);
    loaderServices.addPageLinks = [this](PageLinks page, std::function<void(const ImportResult&)> done) {
        AddPageLinks(std::move(page), std::move(done));
    };
    loaderServices.extractIcon = icons::NewUrl();
    const WindowSettings& w = settings_.window;
    TWebLoaderFrm loader(std::move(loaderServices), QRect(w.wbLeft, w.wbTop, w.wbWidth, w.wbHeight), window_);
    loader.WebLoader->stop();
    Q_EMIT reviewBlanked();
    shared_.RunModal(loader);
    if (sessionEnd_.isRequested())
        return;
    const QRect closed = loader.closedGeometry().isValid() ? loader.closedGeometry() : loader.geometry();
    settings_.window.wbLeft = closed.left();
    settings_.window.wbTop = closed.top();
    settings_.window.wbWidth = closed.width();
    settings_.window.wbHeight = closed.height();
    window_->raise();
    window_->activateWindow();
    ShowImportedRows();
    Q_EMIT enablingChanged();
}

} // namespace lumora
