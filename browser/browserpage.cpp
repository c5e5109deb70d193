#include "browser/browserpage.h"

#include "browser/sinkpage.h"

#include <QAuthenticator>
#include <QWebEngineCertificateError>

namespace lumora {

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::certificateError, this, &BrowserPage::refuseCertificateQuietly);
    connect(this, &QWebEnginePage::loadStarted, this, [this] { m_proxyLoginGiven = false; });
    // A proxy that refuses the login asks again: the second request of a load goes unanswered, so
    // the engine gives up instead of asking for ever.
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl&, QAuthenticator* authenticator, const QString&) {
                if (m_proxyUser.isEmpty() || m_proxyLoginGiven) {
                    *authenticator = QAuthenticator();
                    return;
                }
                m_proxyLoginGiven = true;
                authenticator->setUser(m_proxyUser);
                authenticator->setPassword(m_proxyPassword);
            });
}

void BrowserPage::setProxyLogin(const QString& user, const QString& password) {
    m_proxyUser = user;
    m_proxyPassword = password;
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
