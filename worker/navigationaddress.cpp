/*
 * Settles what the browser is told to load for an address of the list and whether there is
 * anything to load; both answers use one test for blank text.
 */
#include "worker/navigationaddress.h"

#include "common/urltext.h"

namespace lumora {

namespace {

// Empty text passes too; a tab counts as text.
bool IsAllSpaces(const QString& text) {
    for (QChar c : text) {
        if (c != u' ')
            return false;
    }
    return true;
}

} // namespace

QString NormalizeNavigationAddress(const QString& address) {
    if (IsAllSpaces(address))
        return QStringLiteral("about:blank");
    if (address.startsWith(u"about:", Qt::CaseInsensitive) || !UrlSchemePrefix(address).isEmpty() ||
        address.contains(u"://"))
        return address;
    return u"http://" + address;
}

bool IsBlankAddress(const QString& address) {
    return IsAllSpaces(address) || address.compare(u"about:blank", Qt::CaseInsensitive) == 0;
}

} // namespace lumora
