// The selection panels: the properties pane of the selected URL with its three-way switch, and the
// review view with the embedded browser and its toolbar.
#include "browser/browsercontrol.h"
#include "workbench/window/listselection.h"
#include "workbench/window/lumora.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/propertiespane.h"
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

bool IsQuietAddress(const QUrl& address) {
    const QString text = address.toString().trimmed().toLower();
    return text.isEmpty() || text == u"about:blank" || text.startsWith(u"res://");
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

    const QStyle* style = ToolBar3->style();
    BrowserButtons.Back = AddFlatButton(ToolBar3, style->standardIcon(QStyle::SP_ArrowBack), "Back");
    BrowserButtons.Forward = AddFlatButton(ToolBar3, style->standardIcon(QStyle::SP_ArrowForward), "Forward");
    BrowserButtons.Stop = AddFlatButton(ToolBar3, style->standardIcon(QStyle::SP_BrowserStop), "Stop");
    BrowserButtons.Refresh =
        AddFlatButton(ToolBar3, style->standardIcon(QStyle::SP_BrowserReload), "Refresh");
    BrowserButtons.Print =
        AddFlatButton(ToolBar3, style->standardIcon(QStyle::SP_FileDialogListView), "Print");
    BrowserButtons.SaveAs =
        AddFlatButton(ToolBar3, style->standardIcon(QStyle::SP_DialogSaveButton), "Save as...");
    BrowserButtons.Back->setEnabled(false);
    BrowserButtons.Forward->setEnabled(false);
    connect(BrowserButtons.Back, &QToolButton::clicked, this, [this] {
        if (reviewBrowser_)
            reviewBrowser_->goBack();
    });
    connect(BrowserButtons.Forward, &QToolButton::clicked, this, [this] {
        if (reviewBrowser_)
            reviewBrowser_->goForward();
    });
    connect(BrowserButtons.Stop, &QToolButton::clicked, this, [this] {
        if (reviewBrowser_)
            reviewBrowser_->stop();
        StatusBar1->progressBar()->hide();
    });
    connect(BrowserButtons.Refresh, &QToolButton::clicked, this, [this] {
        if (reviewBrowser_)
            reviewBrowser_->refresh();
    });
    connect(BrowserButtons.Print, &QToolButton::clicked, this, &TLumora::PrintReview);
    connect(BrowserButtons.SaveAs, &QToolButton::clicked, this, &TLumora::SaveReviewAs);
}

// The embedded browser starts the engine, so it is made when the review is first shown.
BrowserControl* TLumora::ReviewBrowser() {
    if (reviewBrowser_)
        return reviewBrowser_;
    reviewBrowser_ = new BrowserControl(nullptr, IntWebBr);
    IntWebBr->layout()->addWidget(reviewBrowser_);
    QProgressBar* bar = StatusBar1->progressBar();
    connect(reviewBrowser_->page(), &QWebEnginePage::loadStarted, this, [this, bar] {
        if (IsQuietAddress(reviewBrowser_->page()->requestedUrl()))
            return;
        bar->setValue(0);
        bar->show();
    });
    connect(reviewBrowser_, &BrowserControl::progressChanged, this, [bar](int progress, int maximum) {
        if (maximum > 0 && progress < maximum && progress > bar->value()) {
            bar->setMaximum(maximum);
            bar->setValue(progress);
        }
    });
    connect(reviewBrowser_, &BrowserControl::documentComplete, this, [bar] { bar->hide(); });
    connect(reviewBrowser_, &BrowserControl::backEnabledChanged, BrowserButtons.Back,
            &QToolButton::setEnabled);
    connect(reviewBrowser_, &BrowserControl::forwardEnabledChanged, BrowserButtons.Forward,
            &QToolButton::setEnabled);
    return reviewBrowser_;
}

void TLumora::NavigateReview(const QUrl& address) {
    reviewShown_ = address;
    if (services_.showReview) {
        services_.showReview(address);
        return;
    }
    BrowserControl* browser = ReviewBrowser();
    browser->stop();
    browser->navigate(address);
}

QUrl TLumora::ReviewPageAddress() const {
    if (openProjectRow_ < 0 || projectFolder_.isEmpty())
        return {};
    const QString page = projectFolder_ + u"/preview" + QString::number(settings_.previewStyle) + u".html";
    return QFile::exists(page) ? QUrl::fromLocalFile(page) : QUrl();
}

void TLumora::ShowReviewPage() {
    const QUrl address = ReviewPageAddress();
    if (!address.isEmpty())
        NavigateReview(address);
}

void TLumora::ClearSelectionPanels() {
    PropertiesPane->clear();
    screenshotPath_.clear();
    NavigateReview(QUrl(QStringLiteral("about:blank")));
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
    const QUrl review = ReviewPageAddress();
    if (showMode_ == 1 && !review.isEmpty() && review != reviewShown_)
        NavigateReview(review);
    showingSelection_ = false;
}

void TLumora::PrintReview() {
    if (!reviewBrowser_ || reviewBrowser_->address().isEmpty())
        return;
    // The printer lives until the browser has finished printing on it.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (!services_.dialogs.setUpPrinter(*printer, this))
        return;
    connect(
        reviewBrowser_, &BrowserControl::printFinished, this, [printer] {}, Qt::SingleShotConnection);
    reviewBrowser_->print(printer.get());
}

void TLumora::SaveReviewAs() {
    if (!reviewBrowser_ || reviewBrowser_->address().isEmpty())
        return;
    BrowserButtons.SaveAs->setDown(true);
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.filters = QStringLiteral("Web page (*.html *.htm)");
    const FileChoice choice = services_.dialogs.chooseFiles(request, this);
    if (choice.chosen())
        reviewBrowser_->saveAs(choice.file());
    BrowserButtons.SaveAs->setDown(false);
}

} // namespace lumora
