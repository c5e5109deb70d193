#pragma once

#include <QWebEnginePage>

namespace lumora {

// Where pop-up windows go: a page that refuses every navigation, so nothing is ever loaded or
// shown. A pop-up opened from a sink goes to its partner sink, and back.
class SinkPage : public QWebEnginePage {
    Q_OBJECT

public:
    SinkPage(QWebEngineProfile* profile, QObject* parent);

    void setPartner(SinkPage* partner) { m_partner = partner; }
    int refusedNavigations() const { return m_refused; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    SinkPage* m_partner = nullptr;
    int m_refused = 0;
};

} // namespace lumora
