#pragma once

#include <QHash>
#include <QImage>
#include <QString>

namespace lumora {

// The 16 x 16 site icons of the open project's URLs, loaded from Icon/KEY.ico when a row first
// needs one. A URL without a usable icon gets a blank square.
class SiteIcons {
public:
    // Forgets every icon; called when a project opens and after commands that change icons.
    void reset(const QString& iconFolder);
    // Forgets one URL's icon: an update has just written a new one.
    void forget(const QByteArray& key) { icons_.remove(key); }
    const QImage& icon(const QByteArray& key);
    static const QImage& blank();

private:
    QString folder_;
    QHash<QByteArray, QImage> icons_;
};

} // namespace lumora
