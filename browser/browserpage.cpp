#include "browser/browserpage.h"

#include "browser/engineproxy.h"
#include "browser/sinkpage.h"

#include <QAuthenticator>
#include <QWebEngineCertificateError>

namespace lumora {

namespace {

// The engine asks again as long as the proxy refuses; a few answers cover requests that met the
// proxy's question at the same time, and a refused login is not repeated for ever.
constexpr int kMaxProxyAnswersPerLoad = 3;

} // namespace

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::certificateError, this, &BrowserPage::refuseCertificateQuietly);
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this, &BrowserPage::answerProxy);
    connect(this, &QWebEnginePage::loadStarted, this, [this] { m_proxyAnswers = 0; });
}

// An authenticator left null cancels the request: the load then fails with the proxy's refusal.
void BrowserPage::answerProxy(const QUrl&, QAuthenticator* authenticator, const QString& proxyHost) {
    const ProxyLogin login = EngineProxyLogin(proxyHost);
    if (login.user.isEmpty() || ++m_proxyAnswers > kMaxProxyAnswersPerLoad) {
        *authenticator = QAuthenticator();
        return;
    }
    authenticator->setUser(QString::fromUtf8(login.user));
    authenticator->setPassword(QString::fromUtf8(login.password));
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (m_filter && !m_filter(url, isMainFrame))
        return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType) {
    if (!m_sink) {
        m_sink = new SinkPage(profile(), this);
        auto* partner = new SinkPage(profile(), this);
        m_sink->setPartner(partner);
        partner->setPartner(m_sink);
    }
    ++m_swallowedPopups;
    return m_sink;
}

void BrowserPage::javaScriptAlert(const QUrl& securityOrigin, const QString& message) {
    if (m_silent) {
        ++m_suppressedDialogs;
        return;
    }
    QWebEnginePage::javaScriptAlert(securityOrigin, message);
}

bool BrowserPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& message) {
    if (m_silent) {
        ++m_suppressedDialogs;
        return false;
    }
    return QWebEnginePage::javaScriptConfirm(securityOrigin, message);
}

bool BrowserPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                                   const QString& defaultValue, QString* result) {
    if (m_silent) {
        ++m_suppressedDialogs;
        return false;
    }
    return QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
}

// Unhandled certificate errors are refused by the engine as well; refusing them here keeps it
// so whatever a later engine version decides, and never asks anyone.
void BrowserPage::refuseCertificateQuietly(const QWebEngineCertificateError& error) {
    QWebEngineCertificateError copy = error;
    copy.rejectCertificate();
}

} // namespace lumora
