// The imports of the "Import URL" submenu: from a file, from the system clipboard and through the
// web page loader. The links of a file or the clipboard are collected by a UrlImport on a thread
// of its own while the window stays locked; its records are then added and saved in one go.

#include "browser/browsercontrol.h"
#include "common/usermessages.h"
#include "workbench/loader/webloaderfrm.h"
#include "workbench/urls/urlimport.h"
#include "workbench/urls/urlrecordedit.h"
#include "workbench/window/icons.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/updatesession.h"
#include "workbench/window/urllistmodel.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProgressBar>
#include <QStringBuilder>
#include <QTreeView>

namespace lumora {

namespace {

// Each type's description as the user reads it, and its patterns for the dialog.
const QString kImportFilters =
    QStringLiteral("HTML document(*.html;*.htm) (*.html *.htm);;Web Archive, single file(*.mht) (*.mht);;"
                   "Text file(*.txt) (*.txt);;All files(*.*) (*)");

QString AddedText(qsizetype count) {
    return u"URLs added - " % QString::number(count) % u"     ";
}

} // namespace

void TLumora::ConnectImports() {
    connect(Menu.ImportURLsFromFile1, &QAction::triggered, this, &TLumora::ImportURLsFromFile1Click);
    connect(Menu.ImportURLsFromClipboard1, &QAction::triggered, this,
            &TLumora::ImportURLsFromClipboard1Click);
    connect(Menu.ImportURLsFromWebPage1, &QAction::triggered, this, &TLumora::ImportURLsFromWebPage1Click);
}

void TLumora::ImportURLsFromFile1Click() {
    if (!CommandMayStart() || import_ || urlsFile_.isEmpty())
        return;
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.caption = QStringLiteral("Open:");
    request.folder = settings_.importDirectory;
    request.filters = kImportFilters;
    request.selectedFilter = kImportFilters.section(QStringLiteral(";;"), 0, 0);
    const QString path = services_.dialogs.chooseFiles(request, this).file().trimmed();
    if (path.isEmpty() || !CommandMayStart())
        return;
    settings_.importDirectory = QFileInfo(path).absolutePath();
    StartImport([&path](UrlImport& job) { job.startFile(path); });
}

void TLumora::ImportURLsFromClipboard1Click() {
    if (!CommandMayStart() || import_ || urlsFile_.isEmpty())
        return;
    const QMimeData* clipped = QGuiApplication::clipboard()->mimeData();
    if (!clipped || !clipped->hasText())
        return;
    const QString text = clipped->text();
    if (text.trimmed().isEmpty())
        return;
    StartImport([&text](UrlImport& job) { job.startText(text); });
}

void TLumora::StartImport(const std::function<void(UrlImport&)>& start) {
    LockWindow();
    UpdateToolButtons();
    QProgressBar* bar = StatusBar1->progressBar();
    bar->setRange(0, UrlImport::kProgressMaximum);
    bar->setValue(0);
    bar->show();
    import_ = std::make_unique<UrlImport>(ProxyCredentialsOf(settings_), ProjectFolderName());
    connect(import_.get(), &UrlImport::progressChanged, bar, &QProgressBar::setValue);
    connect(import_.get(), &UrlImport::finished, this, &TLumora::FinishImport);
    start(*import_);
}

void TLumora::FinishImport(const RecordList& records, bool readable) {
    // The import goes once its signal has returned.
    import_.release()->deleteLater();
    if (closing_)
        return;
    // The program is asked to end: the import stops here, having changed nothing.
    if (!records.isEmpty() && !sessionEnd_.isRequested()) {
        urlList_.append(records);
        ShowImportedRows();
        // A long list takes seconds to compress and write: that happens off this thread, and the
        // window stays locked until the list has landed.
        SaveUrlListSoon();
    }
    const qsizetype added = records.size();
    update_->whenSaved([this, added, readable] {
        if (closing_)
            return;
        StatusBar1->progressBar()->hide();
        UnlockWindow();
        UpdateToolButtons();
        if (readable && !sessionEnd_.isRequested())
            messages_.information(AddedText(added));
    });
}

void TLumora::ShowImportedRows() {
    urlRows_.rebuild(urlList_);
    SortAndRefreshUrls({});
    if (!urlRows_.isEmpty()) {
        SelectRow(ListViewURLs, 0);
        ListViewURLs->scrollTo(urlModel_->index(0, 0));
    }
}

int TLumora::AddImportedUrls(const QStringList& addresses) {
    if (closing_ || urlsFile_.isEmpty() || addresses.isEmpty())
        return 0;
    UrlRecordMaker maker(ProjectFolderName());
    urlList_.reserve(urlList_.size() + addresses.size());
    for (const QString& address : addresses)
        urlList_.append(maker.make(TrimSpacesAndControls(address).toUtf8()));
    SaveUrlList();
    return int(addresses.size());
}

void TLumora::ImportURLsFromWebPage1Click() {
    if (!CommandMayStart() || import_ || urlsFile_.isEmpty())
        return;
    GuardScope guard(guards_.webLoader);
    if (!guard.entered())
        return;
    WebLoaderServices loaderServices;
    loaderServices.messages = &messages_;
    loaderServices.dialogs = services_.dialogs;
    loaderServices.clock = &counter_;
    loaderServices.proxy = ProxyCredentialsOf(settings_);
    loaderServices.addAddresses = [this](const QStringList& addresses) {
        return AddImportedUrls(addresses);
    };
    loaderServices.extractIcon = icons::NewUrl();
    const WindowSettings& w = settings_.window;
    TWebLoaderFrm loader(std::move(loaderServices), QRect(w.wbLeft, w.wbTop, w.wbWidth, w.wbHeight), this);
    loader.WebLoader->stop();
    NavigateReview(QUrl(QStringLiteral("about:blank")));
    RunModal(loader);
    if (sessionEnd_.isRequested())
        return;
    const QRect closed = loader.closedGeometry().isValid() ? loader.closedGeometry() : loader.geometry();
    settings_.window.wbLeft = closed.left();
    settings_.window.wbTop = closed.top();
    settings_.window.wbWidth = closed.width();
    settings_.window.wbHeight = closed.height();
    raise();
    activateWindow();
    ShowImportedRows();
    UpdateToolButtons();
}

} // namespace lumora
