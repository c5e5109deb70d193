#include "worker/pagevalues.h"

#include "browser/documentsnapshot.h"
#include "common/urltext.h"

#include <QFile>
#include <QStringDecoder>
#include <QUrl>

namespace lumora {

namespace {

// Text counts as UTF-16 when it starts with a byte-order mark, or when most of its even or odd
// bytes are zero, as ASCII-range text is in UTF-16.
bool LooksLikeUtf16(const QByteArray& bytes, QStringDecoder::Encoding& encoding) {
    if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringDecoder::Utf16LE;
        return true;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringDecoder::Utf16BE;
        return true;
    }
    if (bytes.size() < 4 || bytes.size() % 2 != 0)
        return false;
    qsizetype zeroEven = 0;
    qsizetype zeroOdd = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        zeroEven += bytes.at(i) == 0;
        zeroOdd += bytes.at(i + 1) == 0;
    }
    const qsizetype pairs = bytes.size() / 2;
    if (zeroOdd * 2 > pairs && zeroEven * 10 < pairs) {
        encoding = QStringDecoder::Utf16LE;
        return true;
    }
    if (zeroEven * 2 > pairs && zeroOdd * 10 < pairs) {
        encoding = QStringDecoder::Utf16BE;
        return true;
    }
    return false;
}

} // namespace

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
    const int port = QUrl(address).port();
    const QString portText = port >= 0 ? u':' + QString::number(port) : QString();
    return UrlSchemePrefix(address) + u"//" + domain + portText + u"/favicon.ico";
}

bool LooksLikeHtmlPage(const QByteArray& bytes) {
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    QString text;
    if (LooksLikeUtf16(bytes, encoding)) {
        QStringDecoder decoder(encoding);
        text = decoder(bytes);
    } else {
        text = QString::fromUtf8(bytes);
    }
    return text.contains(u"<html>", Qt::CaseInsensitive);
}

void DropHtmlFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const bool html = LooksLikeHtmlPage(file.readAll());
    file.close();
    if (html)
        file.remove();
}

} // namespace lumora
