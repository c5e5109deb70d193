#pragma once

#include <QWebEnginePage>
#include <functional>

class QAuthenticator;
class QWebEngineCertificateError;

namespace lumora {

class SinkPage;

// The page of a browser control. It never opens a window: pop-ups land in a sink page that
// refuses every navigation. A navigation filter, when set, may refuse navigations before they
// start; in quiet mode script dialogs are answered "no" unseen and certificate errors refused.
// A proxy that asks who is there gets the program's proxy user name and password
// (EngineProxyLogin), never a prompt; one that refuses them is not asked again during the load.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT

public:
    // Answers true to let the navigation go ahead.
    using NavigationFilter = std::function<bool(const QUrl& url, bool isMainFrame)>;

    BrowserPage(QWebEngineProfile* profile, QObject* parent);

    void setNavigationFilter(NavigationFilter filter) { m_filter = std::move(filter); }
    void setSilent(bool silent) { m_silent = silent; }
    bool isSilent() const { return m_silent; }

    // How many pop-ups were swallowed and how many script dialogs were answered unseen.
    int swallowedPopups() const { return m_swallowedPopups; }
    int suppressedDialogs() const { return m_suppressedDialogs; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;

private:
    void refuseCertificateQuietly(const QWebEngineCertificateError& error);
    void answerProxy(const QUrl& requestUrl, QAuthenticator* authenticator, const QString& proxyHost);

    NavigationFilter m_filter;
    bool m_silent = false;
    SinkPage* m_sink = nullptr;
    int m_swallowedPopups = 0;
    int m_suppressedDialogs = 0;
    int m_proxyAnswers = 0; // since the current load started
};

} // namespace lumora
