#include "workbench/urls/filelinks.h"

#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <type_traits>

namespace lumora {

namespace {

bool ReadFile(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// The character c of the text's own kind.
template <typename Text> typename Text::value_type Ascii(char c) {
    if constexpr (std::is_same_v<typename Text::value_type, QChar>)
        return QChar(char16_t(c));
    else
        return c;
}

// The text ends at its first NUL.
template <typename Text> void CutAtNul(Text& text) {
    const qsizetype nul = text.indexOf(Ascii<Text>('\0'));
    if (nul >= 0)
        text.truncate(nul);
}

// The lines of the text, each ended by CR LF: CR LF, a lone CR and a lone LF all end a line, and
// a last line without an end gets one.
template <typename Text> Text JoinLines(const Text& text) {
    const auto cr = Ascii<Text>('\r');
    const auto lf = Ascii<Text>('\n');
    Text out;
    out.reserve(text.size() + text.size() / 16 + 2);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = text.at(i);
        if (c != cr && c != lf) {
            out.append(c);
            continue;
        }
        if (c == cr && i + 1 < size && text.at(i + 1) == lf)
            ++i;
        out.append(cr);
        out.append(lf);
    }
    if (!out.isEmpty() && !out.endsWith(lf)) {
        out.append(cr);
        out.append(lf);
    }
    return out;
}

// UTF-16 and UTF-32 files announce themselves with a byte order mark; their text is decoded.
std::optional<QString> DecodeWideText(const QByteArray& bytes) {
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    if (!encoding || *encoding == QStringConverter::Utf8)
        return std::nullopt;
    QStringDecoder decoder(*encoding);
    QString text = decoder.decode(bytes);
    return text;
}

void DropUtf8Bom(QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
}

} // namespace

bool ExtractTextFileLinks(const QString& path, LinkList& list, const ProxyCredentials& proxy,
                          const ScanProgress& progress) {
    QByteArray bytes;
    if (!ReadFile(path, bytes))
        return false;
    if (std::optional<QString> wide = DecodeWideText(bytes)) {
        bytes = {};
        CutAtNul(*wide);
        ScanTextForLinks(QStringView(JoinLines(*wide)), list, QString(), proxy, progress);
        return true;
    }
    DropUtf8Bom(bytes);
    CutAtNul(bytes);
    bytes = JoinLines(bytes);
    ScanTextForLinks(QByteArrayView(bytes), list, QString(), proxy, progress);
    return true;
}

void ExtractTextLinks(QStringView text, LinkList& list, const ProxyCredentials& proxy,
                      const ScanProgress& progress) {
    QString trimmed = TrimSpacesAndControls(text).toString();
    CutAtNul(trimmed);
    ScanTextForLinks(QStringView(JoinLines(trimmed)), list, QString(), proxy, progress);
}

bool ImportHtmlFile(const QString& path, LinkList& list, const ProxyCredentials& proxy,
                    const ScanProgress& progress) {
    QByteArray bytes;
    if (!ReadFile(path, bytes))
        return false;
    if (std::optional<QString> wide = DecodeWideText(bytes)) {
        bytes = {};
        CutAtNul(*wide);
        ScanTextForLinks(QStringView(*wide), list, QString(), proxy, progress);
        return true;
    }
    CutAtNul(bytes);
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    // UTF-8, and a character set the program does not know, are scanned as the bytes they are.
    if (!decoder.isValid() || QByteArrayView(decoder.name()) == QByteArrayView("UTF-8")) {
        DropUtf8Bom(bytes);
        ScanTextForLinks(QByteArrayView(bytes), list, QString(), proxy, progress);
        return true;
    }
    const QString text = decoder.decode(bytes);
    bytes = {};
    ScanTextForLinks(QStringView(text), list, QString(), proxy, progress);
    return true;
}

ImportFileKind ImportFileKindOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"htm" || suffix == u"html")
        return ImportFileKind::Html;
    if (suffix == u"mht")
        return ImportFileKind::WebArchive;
    return ImportFileKind::Text;
}

bool ExtractFileLinks(const QString& path, LinkList& list, const ProxyCredentials& proxy,
                      const ScanProgress& progress) {
    switch (ImportFileKindOf(path)) {
    case ImportFileKind::Html:
        return ImportHtmlFile(path, list, proxy, progress);
    case ImportFileKind::WebArchive:
        return ImportMhtFile(path, list, proxy, progress);
    case ImportFileKind::Text:
        break;
    }
    return ExtractTextFileLinks(path, list, proxy, progress);
}

} // namespace lumora
