/*
 * Refuses and counts each navigation, and hands pop-ups to the partner, or to no page without one.
 */
#include "browser/sinkpage.h"

namespace lumora {

SinkPage::SinkPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
}

bool SinkPage::acceptNavigationRequest(const QUrl&, NavigationType, bool) {
    ++m_refused;
    return false;
}

QWebEnginePage* SinkPage::createWindow(WebWindowType) {
    return m_partner;
}

} // namespace lumora
