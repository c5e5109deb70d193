#pragma once

#include "common/netrequest.h"
#include "workbench/versioncheck/versiondownload.h"
#include "workbench/versioncheck/versionlist.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>

class QLabel;
class QProgressBar;
class QStatusBar;

namespace lumora {

class BrowserControl;
class SecondsClock;
class UserMessages;

// What the "Latest Releases" window is given by the main window.
struct VersionCheckSetup {
    QString releaseSite;    // the ReleaseSite setting
    QString localCopy;      // where the downloaded list lies while it is read
    QString productName;    // "Varnel Lumora"
    QByteArray version;     // the running version, "1.3"
    QByteArray build;       // the running build, "190"
    ProxyLogin proxy;       // empty unless the proxy is used with a user name
    QString downloadFolder; // where the question for a file from the updates page starts
    // Asks the user where to save a file from the updates page, proposing the folder and the
    // file's name: the chosen path, or empty text when the user cancelled.
    std::function<QString(const QString& folder, const QString& name, QWidget* parent)> askWhereToSave;
    // Opens an address in the desktop's web browser.
    std::function<void(const QString& address)> openInBrowser;
    int limitSeconds = 10; // how long the list may take
};

// The "Latest Releases" window: downloads the version list, looks this product up in it and
// either says that the running version is the latest, or leaves the updates page open so that
// the user can follow its links. A list that cannot be had or is not valid is reported and the
// window closes. The download never holds up the window; closing it abandons the download.
class TForm20 final : public QDialog {
    Q_OBJECT
public:
    enum class Result { Checking, Latest, UpdatesPage, Unable };

    TForm20(VersionCheckSetup setup, UserMessages& messages, const SecondsClock& clock,
            QWidget* mainWindow = nullptr);
    ~TForm20() override;

    QLabel* Label17 = nullptr; // "Checking for Updates..."
    QStatusBar* StatusBar1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QWidget* Panel1 = nullptr; // white, holds WBU
    BrowserControl* WBU = nullptr;
    QTimer Timer1; // once, 1 s after opening: starts the check
    QTimer Timer2; // every 70 ms: moves the progress bar

    Result result() const { return result_; }
    QUrl updatesPage() const;

    void Timer1Timer();
    void Timer2Timer();
    // The browser's navigation rule: the updates page and .exe and .zip files go ahead in the
    // window, any other address opens in the desktop's browser instead. The frames of the page
    // load with it, but a frame never downloads a file.
    bool WBUBeforeNavigate2(const QUrl& target, bool isMainFrame);
    // A file the page leads to: saved where the user says, when the page itself (not one of its
    // frames) went to it. The path it is saved to, or empty text when it is refused.
    QString WBUDownload(const QUrl& address, const QString& suggestedName);

    // Closing stops the timers and abandons a download still running.
    void done(int result) override;

private:
    void DownloadFinished(VersionDownload::Outcome outcome);
    void ShowUpdatesPage();
    void CentreOver(const QWidget* window);

    VersionCheckSetup setup_;
    UserMessages& messages_;
    std::optional<ReleaseAddresses> addresses_;
    QPointer<QWidget> mainWindow_;
    VersionDownload download_;
    Result result_ = Result::Checking;
    QUrl mainFrameFile_; // the .exe or .zip file the page itself went to last
};

} // namespace lumora
