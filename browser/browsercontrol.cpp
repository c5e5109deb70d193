/*
 * Joins a web view and its page into one widget and turns the engine's signals into the widget's
 * own. connectPage() wires them once, at construction, and its handlers keep two flags that later
 * calls read: whether a load is running and whether the renderer has died. Document reads run
 * scripts in the application's world: requestSnapshot() and requestLinks() answer by callback,
 * while snapshot() and rootOuterHtml() wait inside evaluate(), which runs a local event loop.
 * Saves and accepted downloads both pass through the profile's downloadRequested handler, where
 * their outcome is wired to a signal.
 */
#include "browser/browsercontrol.h"

#include "browser/snapshotscript.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <memory>

namespace lumora {

namespace {

// The key under which setScrollBarsHidden() finds and removes the script again, so insertion and
// lookup must share it.
const QString kHideScrollBarsScriptName = QStringLiteral("lumora-hide-scroll-bars");

// Runs in the application's script world, so it works with the page's scripts switched off.
QWebEngineScript HideScrollBarsScript() {
    QWebEngineScript script;
    script.setName(kHideScrollBarsScriptName);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    // At this point the root element exists, so its style can be set.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(
        QStringLiteral("if (document.documentElement) document.documentElement.style.overflow = "
                       "'hidden';"));
    return script;
}

} // namespace

BrowserControl::BrowserControl(QWebEngineProfile* profile, QWidget* parent)
    : QWidget(parent), m_view(new QWebEngineView(this)),
      m_page(new BrowserPage(profile ? profile : QWebEngineProfile::defaultProfile(), this)) {
    // The page is a child of the control, not of the view, which lets the destructor choose the
    // order of deletion.
    m_view->setPage(m_page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connectPage();
}

// The view goes before its page, and the page before the profile that the caller owns.
BrowserControl::~BrowserControl() {
    // Deleting a child takes it off its parent's list, so the QWidget destructor does not delete
    // either one again.
    delete m_view;
    delete m_page;
}

QWebEngineProfile* BrowserControl::NewOffTheRecordProfile(QObject* parent) {
    // A profile constructed without a storage name is off the record. The parent owns it, so that
    // parent must outlive every control using the profile.
    return new QWebEngineProfile(parent);
}

void BrowserControl::connectPage() {
    // Also covers loads that navigate() did not start, such as a clicked link or a reload.
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
        m_loading = true;
        m_rendererGone = false;
        Q_EMIT progressChanged(0, 100);
    });
    connect(m_page, &QWebEnginePage::loadProgress, this,
            [this](int progress) { Q_EMIT progressChanged(progress, 100); });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        // Cleared before the signal, so a slot that asks readyState() already sees Complete.
        m_loading = false;
        Q_EMIT documentComplete(m_page->url(), ok);
    });
    // A renderer that crashes or is killed (out of memory, for one) ends the load at once; its
    // document is gone, so nothing can be read from it any more.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int) {
                m_rendererGone = true;
                // With no load running, documentComplete has already been sent for this document,
                // so only the flag changes.
                if (!m_loading)
                    return;
                m_loading = false;
                Q_EMIT documentComplete(m_page->url(), false);
            });
    connect(m_page, &QWebEnginePage::titleChanged, this, &BrowserControl::titleChanged);
    connect(m_page, &QWebEnginePage::linkHovered, this, &BrowserControl::statusTextChanged);
    QAction* back = m_page->action(QWebEnginePage::Back);
    // QAction::changed fires for any property of the action, so the same value may be sent more
    // than once.
    connect(back, &QAction::changed, this, [this, back] { Q_EMIT backEnabledChanged(back->isEnabled()); });
    QAction* forward = m_page->action(QWebEnginePage::Forward);
    connect(forward, &QAction::changed, this,
            [this, forward] { Q_EMIT forwardEnabledChanged(forward->isEnabled()); });
    connect(m_view, &QWebEngineView::printFinished, this, &BrowserControl::printFinished);
    // Only this page's own saves, and its downloads when it has a folder for them, go ahead; a
    // download nobody accepts is cancelled by the engine.
    connect(m_page->profile(), &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* download) {
                // The signal belongs to the profile, which several controls may share; each one
                // picks out its own page's requests.
                if (download->page() != m_page)
                    return;
                if (download->isSavePageDownload()) {
                    // QWebEnginePage::save() accepts its own request, so only the outcome is
                    // followed here. A cancelled or interrupted save reports false.
                    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
                        if (download->isFinished())
                            Q_EMIT saveFinished(download->state() ==
                                                QWebEngineDownloadRequest::DownloadCompleted);
                    });
                } else if (m_downloadChooser) {
                    // Only the name of the engine's suggestion is offered, so no path of the
                    // server's choosing ever reaches the file system.
                    const QString path = m_downloadChooser(
                        download->url(), QFileInfo(download->suggestedFileName()).fileName());
                    if (!path.isEmpty())
                        acceptDownload(download, path);
                }
            });
}

void BrowserControl::acceptDownload(QWebEngineDownloadRequest* download, const QString& path) {
    // Splits the full path: "/home/u/a.pdf" gives the folder "/home/u" and the name "a.pdf".
    const QFileInfo target(path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
        if (download->isFinished())
            Q_EMIT downloadFinished(
                QDir(download->downloadDirectory()).filePath(download->downloadFileName()),
                download->state() == QWebEngineDownloadRequest::DownloadCompleted);
    });
    // Accepted last, because the folder and name can no longer be changed afterwards and the
    // finish must find its handler connected.
    download->accept();
}

bool BrowserControl::navigate(const QUrl& address) {
    // A relative address such as "page.html" has no base to resolve against here; "about:blank"
    // has a scheme and passes.
    if (!address.isValid() || address.isRelative())
        return false;
    // Set here because loadStarted may arrive later; a caller polling readyState() right after
    // this call would otherwise see the previous load's Complete.
    m_loading = true;
    m_page->load(address);
    return true;
}

bool BrowserControl::navigateTyped(const QString& text) {
    return navigate(QUrl::fromUserInput(text));
}

void BrowserControl::stop() {
    m_page->triggerAction(QWebEnginePage::Stop);
}
void BrowserControl::refresh() {
    // Unlike navigate(), this leaves m_loading alone until loadStarted arrives.
    m_page->triggerAction(QWebEnginePage::Reload);
}
void BrowserControl::goBack() {
    m_page->triggerAction(QWebEnginePage::Back);
}
void BrowserControl::goForward() {
    m_page->triggerAction(QWebEnginePage::Forward);
}
bool BrowserControl::canGoBack() const {
    return m_page->action(QWebEnginePage::Back)->isEnabled();
}
bool BrowserControl::canGoForward() const {
    return m_page->action(QWebEnginePage::Forward)->isEnabled();
}
QUrl BrowserControl::address() const {
    return m_page->url();
}
QString BrowserControl::title() const {
    return m_page->title();
}

void BrowserControl::setScrollBarsHidden(bool hidden) {
    m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, !hidden);
    QWebEngineScriptCollection& scripts = m_page->scripts();
    // Removing any earlier copy first keeps repeated calls with true from piling up scripts.
    // Nothing here resets the overflow style already set on a loaded document.
    for (const QWebEngineScript& script : scripts.find(kHideScrollBarsScriptName))
        scripts.remove(script);
    if (hidden)
        scripts.insert(HideScrollBarsScript());
}

QImage BrowserControl::grabImage() {
    return m_view->grab().toImage();
}

void BrowserControl::requestSnapshot(std::function<void(std::optional<DocumentSnapshot>)> done) {
    // Here the callback runs before this function returns, so the caller must be ready for it by
    // then.
    if (m_rendererGone) {
        done(std::nullopt);
        return;
    }
    m_page->runJavaScript(DocumentSnapshotScript(), QWebEngineScript::ApplicationWorld,
                          [done = std::move(done)](const QVariant& result) {
                              if (result.typeId() != QMetaType::QString) {
                                  done(std::nullopt);
                                  return;
                              }
                              done(ParseDocumentSnapshot(result.toString().toUtf8()));
                          });
}

std::optional<QVariant> BrowserControl::evaluate(const QString& script, int timeoutMs) {
    // Without a renderer no answer can come, so this avoids waiting out the whole timeout.
    if (m_rendererGone)
        return std::nullopt;
    // The answer may come after this call returned on timeout: it then writes into the shared
    // state only, which outlives both.
    struct Answer {
        bool arrived = false;
        QVariant value;
        QEventLoop loop;
    };
    auto answer = std::make_shared<Answer>();
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant& value) {
        answer->arrived = true;
        answer->value = value;
        answer->loop.quit();
    });
    // If the callback has already run, its quit() came before exec() and would be lost, leaving
    // the loop to wait for the timer.
    if (!answer->arrived) {
        // The loop is the timer's context object, so a timer still pending when the shared state
        // is freed is dropped.
        QTimer::singleShot(timeoutMs, &answer->loop, &QEventLoop::quit);
        // Other slots can run during this wait, including ones that change or delete the control;
        // the code after it uses only the shared state.
        answer->loop.exec();
    }
    // A script that yields null or undefined still counts as answered: the result then holds an
    // invalid QVariant, unlike the empty result of a timeout.
    return answer->arrived ? std::optional<QVariant>(answer->value) : std::nullopt;
}

std::optional<DocumentSnapshot> BrowserControl::snapshot(int timeoutMs, bool withRootHtml) {
    const std::optional<QVariant> json = evaluate(DocumentSnapshotScript(withRootHtml), timeoutMs);
    // Covers both no answer in time and a script that returned something other than its JSON text.
    if (!json || json->typeId() != QMetaType::QString)
        return std::nullopt;
    return ParseDocumentSnapshot(json->toString().toUtf8());
}

std::optional<QString> BrowserControl::rootOuterHtml(int timeoutMs) {
    const std::optional<QVariant> html = evaluate(RootHtmlScript(), timeoutMs);
    if (!html || html->typeId() != QMetaType::QString)
        return std::nullopt;
    return html->toString();
}

void BrowserControl::print(QPrinter* printer) {
    // Printing is asynchronous, so the printer must stay alive until printFinished.
    m_view->print(printer);
}

void BrowserControl::requestLinks(LinkScope scope, std::function<void(std::optional<PageLinks>)> done) {
    if (m_rendererGone) {
        done(std::nullopt);
        return;
    }
    // With nothing selected the selection script answers null, which fails the string check below
    // and gives the callback an empty result.
    const QString script = scope == LinkScope::Document ? PageLinksScript() : SelectionLinksScript();
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [done = std::move(done)](const QVariant& result) {
                              if (result.typeId() != QMetaType::QString) {
                                  done(std::nullopt);
                                  return;
                              }
                              done(ParsePageLinks(result.toString().toUtf8()));
                          });
}

bool BrowserControl::saveAs(const QString& path, SaveFormat format) {
    // The folder must already exist: "/tmp/x/page.html" needs "/tmp/x". A bare "page.html" is
    // checked against the current directory.
    if (path.isEmpty() || !QFileInfo(path).dir().exists())
        return false;
    switch (format) {
    case SaveFormat::HtmlOnly:
        m_page->save(path, QWebEngineDownloadRequest::SingleHtmlSaveFormat);
        break;
    case SaveFormat::Complete:
        m_page->save(path, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
        break;
    case SaveFormat::WebArchive:
        m_page->save(path, QWebEngineDownloadRequest::MimeHtmlSaveFormat);
        break;
    }
    // Means only that the save was requested; the downloadRequested handler reports the outcome
    // through saveFinished.
    return true;
}

void BrowserControl::setDefaultTextEncoding(const QString& name) {
    // Setting the current name again must not reload the page, which could lose what the user
    // typed into it.
    if (name == defaultTextEncoding())
        return;
    m_page->settings()->setDefaultTextEncoding(name);
    // The new encoding is in place before the reload that applies it; with no address there is
    // nothing to load again.
    if (!m_page->url().isEmpty())
        refresh();
}

QString BrowserControl::defaultTextEncoding() const {
    return m_page->settings()->defaultTextEncoding();
}

void BrowserControl::setZoomFactor(qreal factor) {
    // The engine's range is 0.25 to 5.0; 1.5 shows the page at 150 percent.
    m_page->setZoomFactor(factor);
}

qreal BrowserControl::zoomFactor() const {
    return m_page->zoomFactor();
}

} // namespace lumora
