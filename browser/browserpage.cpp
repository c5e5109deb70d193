#include "browser/browserpage.h"

#include "browser/sinkpage.h"

#include <QWebEngineCertificateError>

namespace lumora {

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::certificateError, this, &BrowserPage::refuseCertificateQuietly);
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
