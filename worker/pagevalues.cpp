/*
 * Draws small facts about a page from what is already at hand: its description and keywords from
 * the snapshot, its icon address from the page address and domain.
 */
#include "worker/pagevalues.h"

#include "browser/documentsnapshot.h"
#include "common/urltext.h"

#include <QUrl>

namespace lumora {

MetaValues ReadMetaValues(const DocumentSnapshot& document) {
    MetaValues values;
    for (const SnapshotElement& element : document.elements) {
        if (element.tagName.toLower() != u"meta")
            continue;
        const QString name = element.metaName.toLower();
        if (name == u"description")
            values.description = element.metaContent.trimmed();
        else if (name == u"keywords")
            values.keywords = element.metaContent.trimmed();
    }
    return values;
}

QString SiteIconAddress(const QString& pageAddress, const QString& domain) {
    const QString address = pageAddress.trimmed();
    // port() gives -1 when the address names none, so 8080 adds ":8080" and -1 adds nothing.
    const int port = QUrl(address).port();
    const QString portText = port >= 0 ? u':' + QString::number(port) : QString();
    return UrlSchemePrefix(address) + u"//" + domain + portText + u"/favicon.ico";
}

} // namespace lumora
