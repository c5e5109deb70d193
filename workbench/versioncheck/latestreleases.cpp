/*
 * Runs the update check in a dialog whose updates page loads hidden from the start. Timer1 starts
 * the download after a second while Timer2 animates the bar; DownloadFinished then reads the local
 * copy and either reveals the page or reports failure and closes. In the page, the navigation
 * filter notes a file the main frame goes to in mainFrameFile_, and the download chooser accepts
 * only that file. Without usable release addresses, the check takes the same failure path with no
 * download.
 */
#include "workbench/versioncheck/latestreleases.h"

#include "browser/browsercontrol.h"
#include "common/usermessages.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace lumora {

namespace {

const QString kCheckResult = QStringLiteral("Check Result:");
const QString kUnable = QStringLiteral("Unable to check for updates!  ");

// The same address as the engine spells it: a scheme's default port is left out.
QUrl Normalised(QUrl url) {
    const QString scheme = url.scheme().toLower();
    // An https address with port 443 thus equals one with no port, while port 8080 stays a
    // difference.
    if ((scheme == u"http" && url.port() == 80) || (scheme == u"https" && url.port() == 443))
        url.setPort(-1);
    return url.adjusted(QUrl::NormalizePathSegments);
}

QByteArray ReadLocalCopy(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads up to one byte past the limit, so that an oversized file yields more than the limit
    // instead of looking like one that just fits.
    return file.read(kVersionListByteLimit + 1);
}

} // namespace

// addresses_ is computed from setup_, not from the moved-from parameter; this relies on setup_
// being declared before addresses_ in the class.
TForm20::TForm20(VersionCheckSetup setup, UserMessages& messages, const SecondsClock& clock,
                 QWidget* mainWindow)
    : QDialog(mainWindow), setup_(std::move(setup)), messages_(messages),
      addresses_(ReleaseAddressesOf(setup_.releaseSite)), mainWindow_(mainWindow), download_(clock) {
    setWindowTitle(QStringLiteral("Varnel Vavaruzireva: Latest Releases"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label17 = new QLabel(QStringLiteral("Checking for Updates..."), this);
    QFont bold = Label17->font();
    bold.setBold(true);
    Label17->setFont(bold);
    Label17->setContentsMargins(12, 12, 12, 12);
    Label17->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Panel1 = new QWidget(this);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);
    WBU = new BrowserControl(nullptr, Panel1);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(WBU);
    Panel1->hide();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(22);
    ProgressBar1 = new QProgressBar(StatusBar1);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(3, 2, 100, 18);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The label and the panel have equal stretch, but one of them is hidden at any time, so the
    // visible one gets all the space above the status bar.
    layout->addWidget(Label17, 1);
    layout->addWidget(Panel1, 1);
    layout->addWidget(StatusBar1);

    resize(430, 160);
    // At first the window is centred on the primary screen; the main window is used only once the
    // updates page is shown.
    CentreOver(nullptr);

    BrowserPage* page = WBU->page();
    // The filter and the chooser are set before navigate() below, so the first load already passes
    // through them.
    page->setNavigationFilter(
        [this](const QUrl& url, bool isMainFrame) { return WBUBeforeNavigate2(url, isMainFrame); });
    WBU->setDownloadChooser([this](const QUrl& address, const QString& suggestedName) {
        return WBUDownload(address, suggestedName);
    });
    connect(WBU, &BrowserControl::downloadFinished, this, [this](const QString& path, bool ok) {
        StatusBar1->showMessage((ok ? QStringLiteral("Saved: ") : QStringLiteral("Not saved: ")) + path);
    });
    // The page loads while it is hidden, so that it is there when the check has ended.
    if (addresses_)
        WBU->navigate(addresses_->updatesPage);

    connect(&download_, &VersionDownload::finished, this, &TForm20::DownloadFinished);
    Timer1.setSingleShot(true);
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TForm20::Timer1Timer);
    Timer2.setInterval(70);
    connect(&Timer2, &QTimer::timeout, this, &TForm20::Timer2Timer);
    Timer1.start();
    Timer2.start();
}

TForm20::~TForm20() = default;

QUrl TForm20::updatesPage() const {
    return addresses_ ? addresses_->updatesPage : QUrl();
}

void TForm20::Timer2Timer() {
    QRect bar = ProgressBar1->geometry();
    // At the opening width of 430 the left edge goes 3, 23, up to 423; the next step, 443, is past
    // the edge and wraps to -100. That is the bar's own width, so it slides in from outside the
    // left side.
    bar.moveLeft(bar.left() + 20);
    if (bar.left() > width())
        bar.moveLeft(-100);
    ProgressBar1->setGeometry(bar);
}

void TForm20::Timer1Timer() {
    Timer1.stop();
    // Removes a copy left by an earlier check, since DownloadFinished judges by the file and would
    // otherwise read the old list.
    QFile::remove(setup_.localCopy);
    if (!addresses_) {
        DownloadFinished(VersionDownload::Outcome::Failed);
        return;
    }
    download_.start(addresses_->versionList.toEncoded(), setup_.localCopy, setup_.proxy, setup_.limitSeconds);
}

// The outcome is left unnamed because the verdict rests on whether the local copy exists and reads
// as a valid list.
void TForm20::DownloadFinished(VersionDownload::Outcome) {
    VersionListReading reading;
    if (QFile::exists(setup_.localCopy))
        reading = ReadVersionList(ReadLocalCopy(setup_.localCopy), kProductNumber);
    Timer2.stop();
    ProgressBar1->hide();
    if (reading.valid) {
        ShowUpdatesPage();
        // Version and build must both match. Running 1.3 build 190 against a listed 1.3 build 191
        // gives UpdatesPage, and so does a listed build that is lower, as nothing is ordered here.
        if (reading.version == setup_.version && reading.build == setup_.build) {
            result_ = Result::Latest;
            messages_.show(MessageKind::Information,
                           QStringLiteral("You are using the latest version of ") + setup_.productName +
                               QStringLiteral("!   "),
                           kCheckResult);
        } else {
            result_ = Result::UpdatesPage;
        }
    } else {
        result_ = Result::Unable;
        messages_.show(MessageKind::Error, kUnable, kCheckResult);
    }
    // The copy is needed only for the reading above, so it is removed whether the list was valid
    // or not.
    QFile::remove(setup_.localCopy);
    if (!reading.valid)
        close();
}

void TForm20::ShowUpdatesPage() {
    Label17->hide();
    Panel1->show();
    resize(700, 400);
    // Centring has to follow the resize, because it uses the current width and height. If the main
    // window is gone, the QPointer is null and the screen is used.
    CentreOver(mainWindow_);
}

void TForm20::CentreOver(const QWidget* window) {
    QRect area;
    if (window)
        area = window->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With neither a window nor a screen the rectangle stays invalid and the dialog is left where
    // it is.
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

bool TForm20::WBUBeforeNavigate2(const QUrl& target, bool isMainFrame) {
    // Only the path is looked at, in lower case, so "Setup.EXE" followed by a query still counts
    // as a file.
    const QString extension = QFileInfo(target.path()).suffix().toLower();
    const bool file = extension == u"exe" || extension == u"zip";
    // The frames of a page that is allowed load with it, but fetch no file.
    if (!isMainFrame)
        return !file;
    // Both sides are normalised because the engine may report the address without its default
    // port; a plain comparison would then send the updates page to the desktop's browser.
    if (addresses_ && Normalised(target) == Normalised(addresses_->updatesPage))
        return true;
    if (file) {
        // WBUDownload compares the download with this address, so a later file navigation replaces
        // the earlier one.
        mainFrameFile_ = target;
        return true;
    }
    const QString address = target.toString().trimmed();
    if (!address.isEmpty() && setup_.openInBrowser)
        setup_.openInBrowser(address);
    return false;
}

QString TForm20::WBUDownload(const QUrl& address, const QString& suggestedName) {
    // A download a frame started, or one that no navigation of the page asked for, is refused.
    if (mainFrameFile_.isEmpty() || Normalised(address) != Normalised(mainFrameFile_))
        return {};
    // One navigation permits one download. It is used up even if the user then cancels, and the
    // file has to be gone to again.
    mainFrameFile_.clear();
    if (!setup_.askWhereToSave)
        return {};
    // Without a suggested name the last part of the path is proposed, such as "tool.zip" from
    // "files/tool.zip".
    const QString name = suggestedName.isEmpty() ? QFileInfo(address.path()).fileName() : suggestedName;
    const QString path = setup_.askWhereToSave(setup_.downloadFolder, name, this);
    if (!path.trimmed().isEmpty())
        StatusBar1->showMessage(QStringLiteral("Saving: ") + path);
    // A path of nothing but spaces counts as cancelled; any other is returned untrimmed, just as
    // it was chosen.
    return path.trimmed().isEmpty() ? QString() : path;
}

void TForm20::done(int result) {
    // Accepting, rejecting and closing the dialog all come through here. Stopping Timer1 keeps a
    // window closed within its first second from starting a download afterwards.
    Timer1.stop();
    Timer2.stop();
    download_.cancel();
    QDialog::done(result);
}

} // namespace lumora
