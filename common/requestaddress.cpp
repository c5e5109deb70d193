/*
 * Parses the trimmed address tolerantly into a QUrl and encodes that fully, so both forms share
 * one reading.
 */
#include "common/requestaddress.h"

#include "common/urltext.h"

namespace lumora {

QUrl RequestUrl(const QString& address) {
    return QUrl(TrimSpacesAndControls(address).toString(), QUrl::TolerantMode);
}

QByteArray RequestAddress(const QString& address) {
    const QUrl url = RequestUrl(address);
    return url.isValid() ? url.toEncoded(QUrl::FullyEncoded) : QByteArray();
}

} // namespace lumora
