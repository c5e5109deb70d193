#pragma once

#include <QUrl>
#include <QWidget>

class QToolButton;

namespace lumora {

class BrowserControl;
class MainStatusBar;
class WindowShared;

// The review view: the browser toolbar (Back, Forward, Stop, Refresh, Print, Save as...) over the
// embedded browser that shows the open project's review page.
class ReviewPane final : public QWidget {
    Q_OBJECT
public:
    ReviewPane(WindowShared& shared, MainStatusBar& statusBar, QWidget* parent = nullptr);

    // The open project's review page in the chosen style, or nothing when it is not written.
    QUrl ReviewPageAddress() const;
    // Shows the review page when there is one.
    void ShowReviewPage();
    // Shows the review page again unless it shows already.
    void ShowReviewPageAgain();
    void NavigateReview(const QUrl& address);
    // What the view was last asked to show.
    QUrl reviewShown() const { return reviewShown_; }

private:
    BrowserControl* ReviewBrowser();
    void PrintReview();
    void SaveReviewAs();

    WindowShared& shared_;
    MainStatusBar* StatusBar1;
    BrowserControl* reviewBrowser_ = nullptr;
    QUrl reviewShown_;

    // Controls, named as in the window's layout.
    QWidget* Panel7 = nullptr;
    QWidget* IntWebBr = nullptr;
    struct {
        QToolButton* Back = nullptr;
        QToolButton* Forward = nullptr;
        QToolButton* Stop = nullptr;
        QToolButton* Refresh = nullptr;
        QToolButton* Print = nullptr;
        QToolButton* SaveAs = nullptr;
    } BrowserButtons;
};

} // namespace lumora
