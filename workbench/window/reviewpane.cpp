// The review view: the embedded browser that shows the open project's review page, and its toolbar.
#include "workbench/window/reviewpane.h"

#include "browser/browsercontrol.h"
#include "workbench/window/mainstatusbar.h"
#include "workbench/window/panelparts.h"
#include "workbench/window/toolbuttons.h"
#include "workbench/window/windowshared.h"

#include <QFile>
#include <QLayout>
#include <QPrinter>
#include <QProgressBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace lumora {

namespace {

bool IsQuietAddress(const QUrl& address) {
    const QString text = address.toString().trimmed().toLower();
    return text.isEmpty() || text == u"about:blank" || text.startsWith(u"res://");
}

} // namespace

ReviewPane::ReviewPane(WindowShared& shared, MainStatusBar& statusBar, QWidget* parent)
    : QWidget(parent), shared_(shared), StatusBar1(&statusBar) {
    // The browser toolbar over the embedded browser.
    QVBoxLayout* webLayout = TightColumn(this);
    Panel7 = ToolStrip(29, this);
    QToolBar* ToolBar3 = PanelToolBar(Panel7);
    Panel7->layout()->addWidget(ToolBar3);
    IntWebBr = FilledPanel(Qt::white, this);
    // Gives the panel the layout that ReviewBrowser later puts the browser into; without it
    // IntWebBr->layout() would be null there.
    TightColumn(IntWebBr);
    webLayout->addWidget(Panel7);
    webLayout->addWidget(IntWebBr, 1);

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
    // There is no history yet; the browser's own signals switch these two buttons once it exists.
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
        // Hidden directly, without waiting for documentComplete.
        StatusBar1->progressBar()->hide();
    });
    connect(BrowserButtons.Refresh, &QToolButton::clicked, this, [this] {
        if (reviewBrowser_)
            reviewBrowser_->refresh();
    });
    connect(BrowserButtons.Print, &QToolButton::clicked, this, &ReviewPane::PrintReview);
    connect(BrowserButtons.SaveAs, &QToolButton::clicked, this, &ReviewPane::SaveReviewAs);
}

// The embedded browser starts the engine, so it is made when the review is first shown.
BrowserControl* ReviewPane::ReviewBrowser() {
    // Returning the existing browser also keeps the connections below from being made twice.
    if (reviewBrowser_)
        return reviewBrowser_;
    reviewBrowser_ = new BrowserControl(nullptr, IntWebBr);
    IntWebBr->layout()->addWidget(reviewBrowser_);
    QProgressBar* bar = StatusBar1->progressBar();
    connect(reviewBrowser_->page(), &QWebEnginePage::loadStarted, this, [this, bar] {
        if (IsQuietAddress(reviewBrowser_->page()->requestedUrl()))
            return;
        // The progress handler accepts only rising values, so a value left from the previous page
        // would hold the bar back.
        bar->setValue(0);
        bar->show();
    });
    connect(reviewBrowser_, &BrowserControl::progressChanged, this, [bar](int progress, int maximum) {
        // The bar only moves forward. From 0, a report of 30 of 100 sets it to 30, a later 20 of
        // 100 is ignored, and so is 100 of 100, as documentComplete hides the bar. The maximum is
        // set first because QProgressBar ignores a value outside its range.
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

void ReviewPane::NavigateReview(const QUrl& address) {
    // Remembered on both paths, so ShowReviewPageAgain can compare with it even when the service
    // shows the page.
    reviewShown_ = address;
    if (shared_.services().showReview) {
        shared_.services().showReview(address);
        return;
    }
    BrowserControl* browser = ReviewBrowser();
    // Ends a load still under way before the new one starts.
    browser->stop();
    browser->navigate(address);
}

// The file name follows the chosen style: with previewStyle 2 it is preview2.html in the project's
// folder. The address is empty when no project is open or the file does not exist, and callers
// then leave the view as it is.
QUrl ReviewPane::ReviewPageAddress() const {
    const OpenProject& project = shared_.project();
    if (project.row < 0 || project.folder.isEmpty())
        return {};
    const QString page =
        project.folder + u"/preview" + QString::number(shared_.settings().previewStyle) + u".html";
    return QFile::exists(page) ? QUrl::fromLocalFile(page) : QUrl();
}

void ReviewPane::ShowReviewPage() {
    const QUrl address = ReviewPageAddress();
    if (!address.isEmpty())
        NavigateReview(address);
}

// Unlike ShowReviewPage, this does not load an address already shown, so the page changes only if,
// for example, the project or the style has changed.
void ReviewPane::ShowReviewPageAgain() {
    const QUrl review = ReviewPageAddress();
    if (!review.isEmpty() && review != reviewShown_)
        NavigateReview(review);
}

void ReviewPane::PrintReview() {
    if (!reviewBrowser_ || reviewBrowser_->address().isEmpty())
        return;
    // The printer lives until the browser has finished printing on it.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (!shared_.services().dialogs.setUpPrinter(*printer, this))
        return;
    // The empty handler exists for its capture, which shares ownership of the printer. The
    // single-shot connection goes after the first printFinished and releases it. It is made before
    // print is called, so the signal cannot be missed.
    connect(
        reviewBrowser_, &BrowserControl::printFinished, this, [printer] {}, Qt::SingleShotConnection);
    reviewBrowser_->print(printer.get());
}

void ReviewPane::SaveReviewAs() {
    if (!reviewBrowser_ || reviewBrowser_->address().isEmpty())
        return;
    // Keeps the button looking pressed while the file dialog is open; it is released below whether
    // or not a file was chosen.
    BrowserButtons.SaveAs->setDown(true);
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.filters = QStringLiteral("Web page (*.html *.htm)");
    const FileChoice choice = shared_.services().dialogs.chooseFiles(request, this);
    if (choice.chosen())
        reviewBrowser_->saveAs(choice.file());
    BrowserButtons.SaveAs->setDown(false);
}

} // namespace lumora
