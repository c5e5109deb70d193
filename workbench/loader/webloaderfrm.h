#pragma once

#include "browser/linksnapshot.h"
#include "common/urltext.h"
#include "workbench/dialogs/desktopdialogs.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace lumora {

class BrowserControl;
class LinkList;
class SecondsClock;
class TStopFrm;
class UserMessages;
struct ImportResult;

// What the loader needs from the main window.
struct WebLoaderServices {
    UserMessages* messages = nullptr;
    DesktopDialogs dialogs;
    const SecondsClock* clock = nullptr; // the overlay's
    ProxyCredentials proxy;
    // Adds the page's links to the open project away from the GUI thread, saves its list once and
    // then calls `done` on the GUI thread with how many were added (after the save succeeded),
    // what was skipped, or why nothing was added.
    std::function<void(PageLinks page, std::function<void(const ImportResult&)> done)> addPageLinks;
    QIcon extractIcon;
};

// The web page loader: a small browser in which the user goes to a page, and "Extract URLs",
// which adds the addresses found on the page (or only in the part the user has selected) to the
// open project. The window is shown modally; its address history goes with it.
class TWebLoaderFrm final : public QDialog {
    Q_OBJECT
public:
    TWebLoaderFrm(WebLoaderServices services, const QRect& geometry, QWidget* parent = nullptr);
    ~TWebLoaderFrm() override;

    BrowserControl* WebLoader = nullptr;
    QWidget* Panel1 = nullptr; // the browser's panel
    QWidget* Panel2 = nullptr; // the top bar
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;  // "Back"
    QToolButton* ToolButton2 = nullptr;  // "Forward"
    QToolButton* ToolButton3 = nullptr;  // "Stop"
    QToolButton* ToolButton4 = nullptr;  // "Refresh"
    QToolButton* ToolButton5 = nullptr;  // "Encoding"
    QToolButton* ToolButton6 = nullptr;  // "Font Size"
    QToolButton* ToolButton7 = nullptr;  // "Print"
    QToolButton* ToolButton8 = nullptr;  // "Save as..."
    QToolButton* SpeedButton1 = nullptr; // "Go to..."
    QToolButton* SpeedButton2 = nullptr; // "Extract URLs"
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QMenu* PopupMenu4 = nullptr; // the encodings
    QMenu* PopupMenu5 = nullptr; // the font sizes
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    // The addresses of the pages the window has shown, in order; the box's drop-down list.
    QStringList history() const;
    // True from "Extract URLs" until its addresses are added (or none were found).
    bool isExtracting() const { return extracting_; }
    // How long Extract URLs waits for the page to hand over its links (15 s).
    void setAnswerWait(int milliseconds) { answerWait_.setInterval(milliseconds); }
    // Where the window stood when it closed, for the settings.
    QRect closedGeometry() const { return closedGeometry_; }

    void SpeedButton1Click(); // go to the typed address
    void ComboBox1KeyPress(); // Enter in the address box
    void SpeedButton2Click(); // Extract URLs
    void ToolButton1Click();  // back
    void ToolButton2Click();  // forward
    void ToolButton3Click();  // stop
    void ToolButton4Click();  // refresh
    void ToolButton7Click();  // print
    void ToolButton8Click();  // save as
    void PopupMenu4Popup();   // fills the encoding menu
    void PopupMenu5Popup();   // fills the font size menu
    void WebLoaderBeforeNavigate2(const QUrl& address);
    void WebLoaderDocumentComplete(const QUrl& address);
    void WebLoaderProgressChange(int progress, int maximum);

Q_SIGNALS:
    // Extract URLs has ended; added is 0 when nothing was found or nothing could be added.
    void extractFinished(int added);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTopBar();
    void BuildStatusBar();
    void ConnectBrowser();
    void PlaceProgressBar();
    bool HasDocument() const;
    void ReadLinksOfPage();
    void ReadDocumentLinks();
    void AddLinks(PageLinks page);
    void FollowPageAddress(const QUrl& address);
    void LinksAdded(const ImportResult& result);
    void AnswerTimedOut();
    void EndExtract(int added);

    WebLoaderServices services_;
    bool extracting_ = false;
    QTimer readyWait_;  // how long Extract URLs waits for a page still loading
    QTimer answerWait_; // how long it waits for the page's links
    QRect closedGeometry_;
    QString engineEncoding_;     // the engine's own default, for pages that name none
    QString chosenEncoding_;     // the user's choice under "Encoding"; empty: Auto-Select
    QPointer<TStopFrm> overlay_; // "Adding URLs..." while the links are added
};

} // namespace lumora
