#pragma once

#include "browser/browserpage.h"
#include "browser/documentsnapshot.h"
#include "browser/linksnapshot.h"

#include <QImage>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QPrinter;
class QWebEngineDownloadRequest;
class QWebEngineProfile;
class QWebEngineView;

namespace lumora {

// The browser control of both programs: a web view with its page, the operations and events
// the windows and the worker use, and the page's document as a snapshot.
//
// The profile must outlive the control; none means the engine's default profile. The worker
// gives each control an off-the-record profile (NewOffTheRecordProfile): no disk cache, no
// cookies kept, no folder shared with another worker.
class BrowserControl : public QWidget {
    Q_OBJECT

public:
    enum class ReadyState { Loading, Complete };

    explicit BrowserControl(QWebEngineProfile* profile = nullptr, QWidget* parent = nullptr);
    ~BrowserControl() override;

    static QWebEngineProfile* NewOffTheRecordProfile(QObject* parent);

    BrowserPage* page() const { return m_page; }
    QWebEngineView* view() const { return m_view; }

    // Starts loading; false when the address is not valid and nothing was started.
    bool navigate(const QUrl& address);
    // Goes to an address as the user typed it; the engine decides what one without a scheme means.
    bool navigateTyped(const QString& text);
    void stop();
    void refresh();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;

    ReadyState readyState() const { return m_loading ? ReadyState::Loading : ReadyState::Complete; }
    bool isLoading() const { return m_loading; }
    // True after the page's renderer has died, until the next load starts.
    bool rendererGone() const { return m_rendererGone; }
    QUrl address() const;
    QString title() const;

    // Hides the scroll bars for captures: the engine's own and the root element's overflow.
    void setScrollBarsHidden(bool hidden);

    // The page as it shows now, at the view's size; a null image when nothing can be drawn.
    QImage grabImage();

    // Reads the document through the snapshot script; the callback gets an empty result when
    // the page gave nothing readable.
    void requestSnapshot(std::function<void(std::optional<DocumentSnapshot>)> done);
    // The same, waiting for the answer while processing events, at most timeoutMs; without the
    // root's HTML when withRootHtml is false (see DocumentSnapshotScript).
    std::optional<DocumentSnapshot> snapshot(int timeoutMs = 10000, bool withRootHtml = true);
    // The top document's root element as HTML, as the snapshot reads it, waiting at most
    // timeoutMs; empty when no answer came.
    std::optional<QString> rootOuterHtml(int timeoutMs);
    // Runs a script in the application's script world (it runs with the page's scripts off too)
    // and waits for its value while processing events, at most timeoutMs. Empty when no answer
    // came in time or the renderer is gone.
    std::optional<QVariant> evaluate(const QString& script, int timeoutMs);

    // Reads the links of the whole document and its frames, or of what the user has selected;
    // the callback gets an empty result when the page gave nothing readable or nothing is
    // selected. It may be called while the control is being destroyed.
    enum class LinkScope { Document, Selection };
    void requestLinks(LinkScope scope, std::function<void(std::optional<PageLinks>)> done);

    // Prints the page to the printer; printFinished tells the outcome.
    void print(QPrinter* printer);
    // Saves the page: the HTML alone, the HTML with a folder of its files, or one web archive
    // (MHTML). False when the save could not be started, else saveFinished tells the outcome.
    enum class SaveFormat { HtmlOnly, Complete, WebArchive };
    bool saveAs(const QString& path, SaveFormat format = SaveFormat::HtmlOnly);

    // The text encoding for pages that do not name their own (a name such as "windows-1251");
    // a change loads the page again. Empty: the engine's default.
    void setDefaultTextEncoding(const QString& name);
    QString defaultTextEncoding() const;
    // The size of the page's text and images, 1 for as designed.
    void setZoomFactor(qreal factor);
    qreal zoomFactor() const;

    // Files this page's links lead to (those the engine does not show) are saved where the
    // chooser says: it is given the file's address and the name the server suggests (no folder)
    // and answers the full path to save to, or empty text to refuse the file. downloadFinished
    // tells each outcome. Without a chooser such downloads are refused.
    using DownloadChooser = std::function<QString(const QUrl& address, const QString& suggestedName)>;
    void setDownloadChooser(DownloadChooser chooser) { m_downloadChooser = std::move(chooser); }

Q_SIGNALS:
    void documentComplete(const QUrl& address, bool ok);
    void progressChanged(int progress, int maximum);
    void titleChanged(const QString& title);
    void statusTextChanged(const QString& text);
    void backEnabledChanged(bool enabled);
    void forwardEnabledChanged(bool enabled);
    void printFinished(bool ok);
    void saveFinished(bool ok);
    void downloadFinished(const QString& path, bool ok);

private:
    void connectPage();
    void acceptDownload(QWebEngineDownloadRequest* download, const QString& path);

    QWebEngineView* m_view;
    BrowserPage* m_page;
    bool m_loading = false;
    bool m_rendererGone = false;
    DownloadChooser m_downloadChooser;
};

} // namespace lumora
