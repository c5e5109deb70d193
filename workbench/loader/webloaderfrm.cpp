/*
 * Builds the modal browser window and runs its link extraction. Browser signals drive the progress
 * bar, status text, title and address list, while the buttons and menus call back into the
 * browser. An extraction passes from the button through an optional wait for loading, a question
 * about the selection, if needed one about the whole document, and then the hand-over to the
 * addPageLinks service. The flag extracting_ marks that whole span; callbacks and timers that
 * arrive after it has been cleared do nothing more to the extraction. EndExtract is the common
 * exit that gives back the cursor and the panels and reports the count.
 */
#include "workbench/loader/webloaderfrm.h"

#include "browser/browsercontrol.h"
#include "common/usermessages.h"
#include "workbench/dialogs/stopfrm.h"
#include "workbench/loader/loadermenus.h"
#include "workbench/urls/documentlinks.h"
#include "workbench/urls/linklist.h"
#include "workbench/urls/urlimport.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProgressBar>
#include <QStatusBar>
#include <QStringBuilder>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <memory>

namespace lumora {

namespace {

// "Extract URLs" waits this long for a page that is still loading, then reads what is there.
constexpr int kReadyWaitMs = 3000;
// And this long for the page's answer; a page whose scripts never yield gives nothing.
constexpr int kAnswerWaitMs = 15000;

// The button belongs to the bar, which lays it out in the order of the calls; callers keep the
// pointer without owning it.
QToolButton* BarButton(QToolBar* bar, const QIcon& icon, const QString& hint) {
    auto* button = new QToolButton(bar);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setToolTip(hint);
    button->setFixedSize(28, 26);
    bar->addWidget(button);
    return button;
}

// Navigations the progress bar does not show.
bool IsQuietAddress(const QUrl& address) {
    const QString text = address.toString().trimmed().toLower();
    return text.isEmpty() || text == u"about:blank" || text.startsWith(u"res://");
}

} // namespace

// The order matters: ConnectBrowser wires the browser to the Back and Forward buttons and the
// status label, so both bars and the browser must exist by then. The layout is filled last because
// the top bar, the browser panel and the status bar are made by separate steps.
TWebLoaderFrm::TWebLoaderFrm(WebLoaderServices services, const QRect& geometry, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent does not
    // run here, before ProgressBar1 exists.
    resize(758, 505);
    // A default-constructed rectangle is invalid and leaves the window at 758 by 505, with its
    // place up to the window system.
    if (geometry.isValid()) {
        move(geometry.topLeft());
        resize(geometry.size());
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    BuildTopBar();
    Panel1 = new QWidget(this);
    auto* browserLayout = new QVBoxLayout(Panel1);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    WebLoader = new BrowserControl(nullptr, Panel1);
    browserLayout->addWidget(WebLoader);
    BuildStatusBar();
    column->addWidget(Panel2);
    column->addWidget(Panel1, 1);
    column->addWidget(StatusBar1);
    ConnectBrowser();
    // Read before the Encoding menu can change the browser's default; choosing the entry with the
    // empty name puts this value back.
    engineEncoding_ = WebLoader->defaultTextEncoding();

    readyWait_.setSingleShot(true);
    readyWait_.setInterval(kReadyWaitMs);
    // When the wait runs out the page is read as far as it has loaded; a timeout here is not an
    // error.
    connect(&readyWait_, &QTimer::timeout, this, &TWebLoaderFrm::ReadLinksOfPage);
    answerWait_.setSingleShot(true);
    answerWait_.setInterval(kAnswerWaitMs);
    connect(&answerWait_, &QTimer::timeout, this, &TWebLoaderFrm::AnswerTimedOut);
}

TWebLoaderFrm::~TWebLoaderFrm() {
    // An answer the page still owes arrives while the browser goes; it must find nothing to do.
    extracting_ = false;
    // The QPointer guards in the callbacks still point to this window while its destructor body
    // runs, so the cleared flag is what turns a late answer away.
    readyWait_.stop();
    answerWait_.stop();
    // The browser goes now, while this is still the loader its answers were asked for, and
    // without telling this window of the page's last moments.
    disconnect(WebLoader, nullptr, this, nullptr);
    // The page is a sender of its own: its urlChanged connection is not covered by the disconnect
    // from WebLoader.
    disconnect(WebLoader->page(), nullptr, this, nullptr);
    // Deleting the browser also takes it out of Panel1's children, so the panel does not delete it
    // a second time.
    delete WebLoader;
    WebLoader = nullptr;
}

void TWebLoaderFrm::BuildTopBar() {
    Panel2 = new QWidget(this);
    Panel2->setFixedHeight(31);
    auto* row = new QHBoxLayout(Panel2);
    row->setContentsMargins(2, 1, 2, 2);
    row->setSpacing(4);

    QStyle* style = this->style();
    ToolBar1 = new QToolBar(Panel2);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolButton1 = BarButton(ToolBar1, style->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    ToolButton2 =
        BarButton(ToolBar1, style->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"));
    ToolButton3 = BarButton(ToolBar1, style->standardIcon(QStyle::SP_BrowserStop), QStringLiteral("Stop"));
    ToolButton4 =
        BarButton(ToolBar1, style->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Refresh"));
    ToolButton5 =
        BarButton(ToolBar1, style->standardIcon(QStyle::SP_FileDialogInfoView), QStringLiteral("Encoding"));
    ToolButton6 = BarButton(ToolBar1, style->standardIcon(QStyle::SP_FileDialogDetailedView),
                            QStringLiteral("Font Size"));
    ToolButton7 =
        BarButton(ToolBar1, style->standardIcon(QStyle::SP_FileDialogListView), QStringLiteral("Print"));
    ToolButton8 =
        BarButton(ToolBar1, style->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save as..."));
    ToolBar1->addSeparator();
    // Both start disabled, as there is no history yet; the browser's enabled signals switch them
    // from then on.
    ToolButton1->setEnabled(false);
    ToolButton2->setEnabled(false);
    PopupMenu4 = new QMenu(this);
    PopupMenu5 = new QMenu(this);
    ToolButton5->setMenu(PopupMenu4);
    // Encoding and Font Size have no click handler: a press opens the menu at once, and
    // aboutToShow fills it just before it appears.
    ToolButton5->setPopupMode(QToolButton::InstantPopup);
    ToolButton6->setMenu(PopupMenu5);
    ToolButton6->setPopupMode(QToolButton::InstantPopup);

    SpeedButton2 = new QToolButton(Panel2);
    SpeedButton2->setAutoRaise(true);
    SpeedButton2->setText(QStringLiteral("Extract URLs"));
    SpeedButton2->setToolTip(QStringLiteral("Add URLs to Project"));
    SpeedButton2->setIcon(services_.extractIcon);
    SpeedButton2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton2->setFixedHeight(26);

    Label1 = new QLabel(QStringLiteral("Address: "), Panel2);
    ComboBox1 = new QComboBox(Panel2);
    ComboBox1->setEditable(true);
    // Entries come from WebLoaderDocumentComplete, so the list holds addresses of completed pages
    // and not whatever was typed.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setEditText(QStringLiteral("http://"));
    // The box holds the keyboard focus and hands its keys to its line edit directly: Enter is
    // caught on both.
    ComboBox1->installEventFilter(this);
    ComboBox1->lineEdit()->installEventFilter(this);

    SpeedButton1 = new QToolButton(Panel2);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setIcon(style->standardIcon(QStyle::SP_MediaPlay));
    SpeedButton1->setToolTip(QStringLiteral("Go to..."));
    SpeedButton1->setFixedSize(28, 26);

    row->addWidget(ToolBar1);
    row->addWidget(SpeedButton2);
    row->addWidget(Label1);
    row->addWidget(ComboBox1, 1);
    row->addWidget(SpeedButton1);

    connect(ToolButton1, &QToolButton::clicked, this, &TWebLoaderFrm::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TWebLoaderFrm::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TWebLoaderFrm::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &TWebLoaderFrm::ToolButton4Click);
    connect(ToolButton7, &QToolButton::clicked, this, &TWebLoaderFrm::ToolButton7Click);
    connect(ToolButton8, &QToolButton::clicked, this, &TWebLoaderFrm::ToolButton8Click);
    connect(PopupMenu4, &QMenu::aboutToShow, this, &TWebLoaderFrm::PopupMenu4Popup);
    connect(PopupMenu5, &QMenu::aboutToShow, this, &TWebLoaderFrm::PopupMenu5Popup);
    connect(SpeedButton1, &QToolButton::clicked, this, &TWebLoaderFrm::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TWebLoaderFrm::SpeedButton2Click);
}

void TWebLoaderFrm::BuildStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setFixedHeight(24);
    StatusBar1->setSizeGripEnabled(true);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setFixedWidth(400);
    StatusBar1->addWidget(StatusPanel1);
    auto* second = new QLabel(StatusBar1);
    second->setFixedWidth(150);
    StatusBar1->addWidget(second);
    auto* third = new QLabel(StatusBar1);
    third->setFixedWidth(50);
    StatusBar1->addWidget(third);
    // The bar is a child of the status bar but is not added to its layout; PlaceProgressBar
    // positions it by hand over the second label.
    ProgressBar1 = new QProgressBar(StatusBar1);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    PlaceProgressBar();
}

void TWebLoaderFrm::PlaceProgressBar() {
    // The left edge lies just past the 400 pixel first label. At the fixed height of 24 the bar is
    // 18 high, which leaves 3 pixels above and below; the lower bound of 1 keeps the height
    // positive.
    ProgressBar1->setGeometry(401, 3, 145, std::max(1, StatusBar1->height() - 6));
    // Without this the labels, which share the same parent, could cover the bar.
    ProgressBar1->raise();
}

void TWebLoaderFrm::ConnectBrowser() {
    WebLoader->page()->setNavigationFilter([this](const QUrl& address, bool isMainFrame) {
        // A frame's own navigation ends without a document complete of the page: it shows no bar.
        if (isMainFrame)
            WebLoaderBeforeNavigate2(address);
        // The answer is the same for all addresses: the filter serves here to learn that a
        // navigation is starting.
        return true;
    });
    connect(WebLoader->page(), &QWebEnginePage::urlChanged, this, &TWebLoaderFrm::FollowPageAddress);
    connect(WebLoader, &BrowserControl::documentComplete, this,
            [this](const QUrl& address) { WebLoaderDocumentComplete(address); });
    connect(WebLoader, &BrowserControl::progressChanged, this, &TWebLoaderFrm::WebLoaderProgressChange);
    // This connection and the two to the buttons below name a child widget as receiver, so the
    // destructor's disconnect does not cut them. That holds because those children outlive the
    // browser, which is deleted in the destructor's body.
    connect(WebLoader, &BrowserControl::statusTextChanged, StatusPanel1, &QLabel::setText);
    connect(WebLoader, &BrowserControl::titleChanged, this, &QWidget::setWindowTitle);
    connect(WebLoader, &BrowserControl::backEnabledChanged, ToolButton1, &QToolButton::setEnabled);
    connect(WebLoader, &BrowserControl::forwardEnabledChanged, ToolButton2, &QToolButton::setEnabled);
}

// The drop-down list is the one store of the history; nothing else has to be kept in step with it.
QStringList TWebLoaderFrm::history() const {
    QStringList items;
    for (int i = 0; i < ComboBox1->count(); ++i)
        items.append(ComboBox1->itemText(i));
    return items;
}

bool TWebLoaderFrm::HasDocument() const {
    // Judged by the address alone: a page still loading counts as soon as the browser reports an
    // address for it.
    return !WebLoader->address().isEmpty();
}

void TWebLoaderFrm::SpeedButton1Click() {
    // Clearing the flag first tells FollowPageAddress that the typing is done, so it may replace
    // the text with the page's real address even while the box keeps the focus.
    ComboBox1->lineEdit()->setModified(false);
    WebLoader->navigateTyped(ComboBox1->currentText());
}

void TWebLoaderFrm::ToolButton1Click() {
    WebLoader->goBack();
}
void TWebLoaderFrm::ToolButton2Click() {
    WebLoader->goForward();
}
void TWebLoaderFrm::ToolButton3Click() {
    WebLoader->stop();
}
void TWebLoaderFrm::ToolButton4Click() {
    WebLoader->refresh();
}

void TWebLoaderFrm::ToolButton7Click() {
    if (!HasDocument())
        return;
    // The printer lives until the browser has finished printing on it.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // When the dialog is cancelled the last reference goes here and the printer with it.
    if (!services_.dialogs.setUpPrinter(*printer, this))
        return;
    // The empty handler exists for its capture, which holds the second reference to the printer.
    // The single-shot connection is dropped after the first printFinished and releases it. It is
    // made before print() so that a finish reported during that call is not missed.
    connect(
        WebLoader, &BrowserControl::printFinished, this, [printer] {}, Qt::SingleShotConnection);
    WebLoader->print(printer.get());
}

void TWebLoaderFrm::ToolButton8Click() {
    if (!HasDocument())
        return;
    // Keeps the button looking pressed while the dialog is open; it is released below whether or
    // not a file was chosen.
    ToolButton8->setDown(true);
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = QStringLiteral("Save as...");
    request.fileName = SuggestedSaveName(WebLoader->title());
    request.filters = SaveFormatFilters();
    // Filters are separated by two semicolons, so "A (*.a);;B (*.b)" would give "A (*.a)".
    request.selectedFilter = SaveFormatFilters().section(QStringLiteral(";;"), 0, 0);
    const FileChoice choice = services_.dialogs.chooseFiles(request, this);
    if (choice.chosen())
        WebLoader->saveAs(choice.file(), SaveFormatOfFilter(choice.selectedFilter, choice.file()));
    ToolButton8->setDown(false);
}

// The entry ticked is the user's own choice; until there is one, the engine picks the encoding
// of each page, and "Auto-Select" is ticked.
void TWebLoaderFrm::PopupMenu4Popup() {
    // The entries are rebuilt at each opening so that the tick is current; clear() also deletes
    // the old actions, and their connections go with them. Without a document the menu stays
    // empty.
    PopupMenu4->clear();
    if (!HasDocument())
        return;
    for (const TextEncodingChoice& choice : TextEncodingChoices()) {
        QAction* entry = PopupMenu4->addAction(choice.caption);
        entry->setCheckable(true);
        entry->setChecked(choice.name.compare(chosenEncoding_, Qt::CaseInsensitive) == 0);
        connect(entry, &QAction::triggered, this, [this, name = choice.name] {
            chosenEncoding_ = name;
            // The empty name is kept in chosenEncoding_ so that its entry is ticked next time,
            // while the browser gets the default remembered by the constructor.
            WebLoader->setDefaultTextEncoding(name.isEmpty() ? engineEncoding_ : name);
        });
    }
}

// The box shows the address of the page shown, also after a link or Back; what the user is
// typing into it stays.
void TWebLoaderFrm::FollowPageAddress(const QUrl& address) {
    const QString text = address.toString();
    if (text.isEmpty() || text == u"about:blank")
        return;
    QLineEdit* edit = ComboBox1->lineEdit();
    // Both conditions are needed. Someone who types half an address and then clicks a link in the
    // page has moved the focus away, and the box follows the link.
    if (edit->isModified() && edit->hasFocus())
        return;
    ComboBox1->setEditText(text);
    edit->setModified(false);
}

void TWebLoaderFrm::PopupMenu5Popup() {
    PopupMenu5->clear();
    if (!HasDocument())
        return;
    const qreal current = WebLoader->zoomFactor();
    for (const FontSizeChoice& choice : FontSizeChoices()) {
        QAction* entry = PopupMenu5->addAction(choice.caption);
        entry->setCheckable(true);
        // Zoom factors are floating-point numbers, so they are compared with a tolerance. A zoom
        // that matches no choice leaves the menu without a tick.
        entry->setChecked(qFuzzyCompare(choice.zoom, current));
        connect(entry, &QAction::triggered, this,
                [this, zoom = choice.zoom] { WebLoader->setZoomFactor(zoom); });
    }
}

void TWebLoaderFrm::WebLoaderBeforeNavigate2(const QUrl& address) {
    if (IsQuietAddress(address))
        return;
    // WebLoaderProgressChange ignores values that are not above the current one; without this
    // reset the new page would be held back by the last page's progress.
    ProgressBar1->setValue(0);
    ProgressBar1->show();
}

void TWebLoaderFrm::WebLoaderDocumentComplete(const QUrl& address) {
    // Comes before the early return, so the bar also goes for blank pages and for addresses
    // already listed.
    ProgressBar1->hide();
    const QString text = address.toString().trimmed();
    if (text.isEmpty() || text == u"about:blank" || history().contains(text))
        return;
    // The history grows; the text the user is typing stays.
    const QString typed = ComboBox1->currentText();
    // The first item added to an empty combo box becomes its current one and overwrites the edit
    // text, hence the saved copy put back below.
    ComboBox1->addItem(text);
    ComboBox1->setEditText(typed);
}

// The bar only moves forward.
void TWebLoaderFrm::WebLoaderProgressChange(int progress, int maximum) {
    // With the bar at 40 of 100, a report of 30 is ignored and 55 moves it. A report of 100 is
    // ignored too: the end is shown by hiding the bar when the document completes.
    if (maximum <= 0 || progress >= maximum || ProgressBar1->value() >= progress)
        return;
    // The maximum goes first because QProgressBar ignores a value outside its range: 5000 of 10000
    // would be lost on a bar that still ends at 100.
    ProgressBar1->setMaximum(std::max(maximum, 1));
    ProgressBar1->setValue(progress);
}

void TWebLoaderFrm::SpeedButton2Click() {
    // A second call during an extraction would stack another override cursor, while EndExtract
    // restores one.
    if (extracting_)
        return;
    extracting_ = true;
    ProgressBar1->hide();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Panel1->setEnabled(false);
    Panel2->setEnabled(false);
    if (!WebLoader->isLoading()) {
        ReadLinksOfPage();
        return;
    }
    // The document's completion and the timer race, and whichever comes first reads the links.
    // ReadLinksOfPage stops the timer, so a completion that arrives later finds it inactive and
    // does nothing, also when this connection is left over from an earlier extraction.
    connect(
        WebLoader, &BrowserControl::documentComplete, this,
        [this] {
            if (readyWait_.isActive())
                ReadLinksOfPage();
        },
        Qt::SingleShotConnection);
    readyWait_.start();
}

// The selection's links when the user has selected part of the page, else the whole page's.
void TWebLoaderFrm::ReadLinksOfPage() {
    readyWait_.stop();
    // Closing the window during the wait clears the flag but leaves readyWait_ running; its
    // timeout then ends here.
    if (!extracting_)
        return;
    // A page that is still loading after the wait is stopped and read as it stands.
    WebLoader->stop();
    if (!HasDocument()) {
        EndExtract(0);
        return;
    }
    // Started before the question is asked, because the callbacks take an inactive timer as the
    // sign that the answer is no longer wanted.
    answerWait_.start();
    const QPointer<TWebLoaderFrm> self(this);
    WebLoader->requestLinks(BrowserControl::LinkScope::Selection, [self](std::optional<PageLinks> selection) {
        // Turns away an answer that comes after the window is gone, the extraction has ended or
        // the time has run out. The pointer must be tested first, as the other two tests read
        // through it.
        if (!self || !self->extracting_ || !self->answerWait_.isActive())
            return;
        // No value leads on to the whole document. A selection that was read but holds no links
        // does have a value, so it goes to AddLinks as it is.
        if (!selection) {
            self->ReadDocumentLinks();
            return;
        }
        self->AddLinks(std::move(*selection));
    });
}

void TWebLoaderFrm::ReadDocumentLinks() {
    const QPointer<TWebLoaderFrm> self(this);
    // The timer is not restarted, so both questions share one limit: if the selection's answer
    // takes 4 of 15 seconds, 11 are left for this one.
    WebLoader->requestLinks(BrowserControl::LinkScope::Document, [self](std::optional<PageLinks> document) {
        if (!self || !self->extracting_ || !self->answerWait_.isActive())
            return;
        // A missing answer becomes an empty set of links and ends by the same path as a page
        // without links.
        self->AddLinks(document ? std::move(*document) : PageLinks());
    });
}

// The page's links are collected, made records and saved away from this thread; the overlay
// shows meanwhile, and the window stays responsive.
void TWebLoaderFrm::AddLinks(PageLinks page) {
    // The limit covers the page's answer, not the saving that follows, which may take longer.
    answerWait_.stop();
    if (!services_.addPageLinks) {
        EndExtract(0);
        return;
    }
    overlay_ = new TStopFrm(QStringLiteral("Adding URLs..."), {}, TStopFrm::kNoTimeLimit, false,
                            *services_.clock, this);
    // The overlay deletes itself when closed, and the QPointer overlay_ then becomes null by
    // itself.
    overlay_->setAttribute(Qt::WA_DeleteOnClose);
    overlay_->show();
    const QPointer<TWebLoaderFrm> self(this);
    // The work may outlast the window, so the callback holds a guarded pointer instead of this.
    services_.addPageLinks(std::move(page), [self](const ImportResult& result) {
        if (self)
            self->LinksAdded(result);
    });
}

void TWebLoaderFrm::LinksAdded(const ImportResult& result) {
    // Done before the test of extracting_, so the overlay also goes when the window was closed
    // while the links were being added.
    if (overlay_) {
        overlay_->allowClose();
        overlay_->close();
    }
    if (!extracting_)
        return;
    if (!result.failure.isEmpty()) {
        raise();
        activateWindow();
        services_.messages->error(result.failure);
        EndExtract(0);
        return;
    }
    // A page without links adds nothing and says nothing.
    if (result.added > 0 || result.skipped.total() > 0) {
        raise();
        activateWindow();
        services_.messages->information(AddedUrlsText(result.added, result.skipped));
    }
    // Reached with 0 as well, for instance when three links were skipped and none added: listeners
    // hear of the end in either case.
    EndExtract(int(result.added));
}

// The page never handed over its links: the user hears that nothing came of it.
void TWebLoaderFrm::AnswerTimedOut() {
    if (!extracting_)
        return;
    // Ends the extraction first, so the wait cursor is gone and the panels are enabled before the
    // message appears.
    EndExtract(0);
    // The number comes from the timer because setAnswerWait can change it. The division drops
    // fractions: 15000 gives 15, 2500 gives 2.
    services_.messages->error(QStringLiteral("The page did not give its links within %1 seconds; nothing was "
                                             "added.     ")
                                  .arg(answerWait_.interval() / 1000));
}

void TWebLoaderFrm::EndExtract(int added) {
    answerWait_.stop();
    // Makes a second call harmless: the cursor is restored once for the one override, and
    // extractFinished goes out once per extraction.
    if (!extracting_)
        return;
    extracting_ = false;
    QGuiApplication::restoreOverrideCursor();
    Panel1->setEnabled(true);
    Panel2->setEnabled(true);
    // Emitted last, when the flag is cleared and the panels work again, so a slot may start the
    // next extraction.
    Q_EMIT extractFinished(added);
}

void TWebLoaderFrm::closeEvent(QCloseEvent* event) {
    WebLoader->stop();
    ProgressBar1->hide();
    ProgressBar1->setValue(0);
    // Listeners get 0 here even if the links were already handed to addPageLinks. That work is not
    // cancelled; its result later reaches LinksAdded, which closes the overlay and shows no
    // message.
    if (extracting_)
        EndExtract(0);
    // pos() includes the window frame and size() does not, which matches the move() and resize()
    // the constructor applies to a stored geometry.
    closedGeometry_ = QRect(pos(), size());
    QDialog::closeEvent(event);
}

void TWebLoaderFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // No layout manages the progress bar, so it has to be placed again by hand.
    PlaceProgressBar();
}

// Escape does not close the window, and Enter belongs to the page or the address box.
void TWebLoaderFrm::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject the dialog on Escape and click a default button on Enter; accepting the
    // event here keeps both from happening.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Enter in the address box goes to the address as typed.
bool TWebLoaderFrm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == ComboBox1 || watched == ComboBox1->lineEdit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // While the drop-down list is open, Enter belongs to it and picks the highlighted entry.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !ComboBox1->view()->isVisible()) {
            ComboBox1KeyPress();
            // Consumes the key, so one press caught on the combo box does not reach the line edit
            // and navigate twice.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TWebLoaderFrm::ComboBox1KeyPress() {
    SpeedButton1Click();
}

} // namespace lumora
