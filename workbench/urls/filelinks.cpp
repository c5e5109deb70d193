#include "workbench/urls/filelinks.h"

#include "workbench/urls/htmltext.h"

#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <functional>
#include <optional>
#include <type_traits>

namespace lumora {

namespace {

constexpr qint64 kPieceBytes = kImportPieceBytes;
// Where a page's own address and its kind are looked for: its first piece.
constexpr qsizetype kHeadLength = kPieceBytes;
// A value or address still open after this much text is taken as ending there: no address is
// that long, and rescanning it with every piece would cost time without end.
constexpr qsizetype kLongestCarry = 4 * kPieceBytes;

// The character c of the text's own kind.
template <typename Text> typename Text::value_type Ascii(char c) {
    if constexpr (std::is_same_v<typename Text::value_type, QChar>)
        return QChar(char16_t(c));
    else
        return c;
}

// Cuts the text at its first NUL; true when there was one.
template <typename Text> bool CutAtNul(Text& text) {
    const qsizetype nul = text.indexOf(Ascii<Text>('\0'));
    if (nul < 0)
        return false;
    text.truncate(nul);
    return true;
}

// The lines of the text, each ended by CR LF: CR LF, a lone CR and a lone LF all end a line. With
// `last`, a last line without an end gets one.
template <typename Text> Text JoinLines(const Text& text, bool last) {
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
    if (last && !out.isEmpty() && !out.endsWith(lf)) {
        out.append(cr);
        out.append(lf);
    }
    return out;
}

// UTF-16 written without a byte order mark: text that is mostly ASCII has a zero in every other
// byte, the high one of each pair, and almost none in the other.
std::optional<QStringConverter::Encoding> UnmarkedUtf16(QByteArrayView bytes) {
    const qsizetype pairs = std::min<qsizetype>(bytes.size(), 4096) / 2;
    if (pairs < 2)
        return std::nullopt;
    qsizetype zeroFirst = 0;
    qsizetype zeroSecond = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        zeroFirst += bytes[2 * i] == '\0';
        zeroSecond += bytes[2 * i + 1] == '\0';
    }
    if (zeroSecond * 10 >= pairs * 3 && zeroFirst * 20 <= pairs)
        return QStringConverter::Utf16LE;
    if (zeroFirst * 10 >= pairs * 3 && zeroSecond * 20 <= pairs)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// UTF-16 and UTF-32 that announce themselves with a byte order mark, and UTF-16 without one.
std::optional<QStringConverter::Encoding> WideEncoding(QByteArrayView head) {
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(head);
    if (!encoding)
        encoding = UnmarkedUtf16(head);
    if (!encoding || *encoding == QStringConverter::Utf8)
        return std::nullopt;
    return encoding;
}

void DropUtf8Bom(QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
}

// A file read piece by piece; the first piece is at hand before the rest.
class PieceReader {
public:
    explicit PieceReader(const QString& path) : file_(path) {}
    bool open() { return file_.open(QIODevice::ReadOnly); }
    // The next piece; false at the end of the file or on a read error.
    bool next(QByteArray& piece) {
        piece.resize(kPieceBytes);
        const qint64 got = file_.read(piece.data(), kPieceBytes);
        if (got <= 0) {
            failed_ = failed_ || got < 0;
            piece.clear();
            return false;
        }
        piece.resize(got);
        read_ += got;
        return true;
    }
    bool failed() const { return failed_; }
    qint64 read() const { return read_; }

private:
    QFile file_;
    qint64 read_ = 0;
    bool failed_ = false;
};

// Feeds the scanner one piece after another, each after what the last one left.
template <typename Text> class PieceScan {
public:
    PieceScan(LinkList& list, ScanSource source) : list_(list), source_(std::move(source)) {}
    void feed(const Text& piece, bool last) {
        carry_ += piece;
        const bool more = !last && carry_.size() < kLongestCarry;
        qsizetype consumed;
        if constexpr (std::is_same_v<Text, QString>)
            consumed = ScanTextPiece(QStringView(carry_), list_, source_, more);
        else
            consumed = ScanTextPiece(QByteArrayView(carry_), list_, source_, more);
        carry_.remove(0, consumed);
    }

private:
    LinkList& list_;
    ScanSource source_;
    Text carry_;
};

// The file's text as pieces of the text's own kind: the bytes as they are (UTF-8), or decoded.
// utf8 or wide hears each piece and whether it is the last; it answers false to stop. The text
// ends at its first NUL. ReadTextPieces is false when the file cannot be read.
struct TextPieces {
    std::function<bool(const QByteArray& piece, bool last)> utf8;
    std::function<bool(const QString& piece, bool last)> wide;
    // Decodes the bytes unless they are UTF-8 (or unknown); null: decide by byte order marks and
    // UTF-16's zero bytes.
    std::function<QStringDecoder(const QByteArray& head)> decoderFor;
};

bool ReadTextPieces(const QString& path, TextPieces& pieces, const ScanProgress& progress) {
    PieceReader reader(path);
    if (!reader.open())
        return false;
    QByteArray piece;
    const bool any = reader.next(piece);
    QStringDecoder decoder;
    if (const std::optional<QStringConverter::Encoding> wide = any ? WideEncoding(piece) : std::nullopt)
        decoder = QStringDecoder(*wide);
    else if (any && pieces.decoderFor)
        decoder = pieces.decoderFor(piece);
    bool first = true;
    for (bool more = any; more;) {
        QByteArray following;
        const bool hasFollowing = reader.next(following);
        bool last = !hasFollowing;
        if (decoder.isValid()) {
            QString text = decoder.decode(piece);
            if (CutAtNul(text))
                last = true;
            if (!pieces.wide(text, last))
                return true;
        } else {
            if (first)
                DropUtf8Bom(piece);
            if (CutAtNul(piece))
                last = true;
            if (!pieces.utf8(piece, last))
                return true;
        }
        first = false;
        if (progress && !progress(reader.read()))
            return true;
        piece = std::move(following);
        more = !last;
    }
    return !reader.failed();
}

// Lines of a text file: a CR at the end of a piece waits for the LF that may begin the next.
template <typename Text> class LineJoiner {
public:
    Text join(const Text& piece, bool last) {
        Text raw = held_ + piece;
        held_ = Text();
        if (!last && !raw.isEmpty() && raw.back() == Ascii<Text>('\r')) {
            raw.chop(1);
            held_ = Text(1, Ascii<Text>('\r'));
        }
        return JoinLines(raw, last);
    }

private:
    Text held_;
};

// Each HREF of a bookmark file's <A> elements that is a web address.
void TakeBookmarks(QStringView text, LinkList& list, const ProxyCredentials& proxy) {
    ForEachTag(text, u"a", [&](QStringView attributes) {
        const std::optional<QString> href = TagAttribute(attributes, u"href");
        if (!href)
            return true;
        const QString link = TrimSpacesAndControls(StripProxyCredentials(*href, proxy)).toString();
        if (const std::optional<SkipReason> reason = UnloadableLink(link))
            list.skip(*reason);
        else if (!IsLoadableAddress(link))
            list.skip(SkipReason::NotWebAddress);
        else
            list.add(link);
        return true;
    });
}

// Reads a page's pieces: its address and kind from the first, then the scan, or for a bookmark
// file the whole text (such files are small) read for its bookmarks.
class HtmlPieces {
public:
    HtmlPieces(LinkList& list, const QString& knownAddress, const ProxyCredentials& proxy)
        : list_(list), known_(knownAddress), proxy_(proxy) {}

    template <typename Text> bool take(const Text& piece, bool last) {
        if (!started_) {
            started_ = true;
            QString head;
            if constexpr (std::is_same_v<Text, QString>)
                head = piece.left(kHeadLength);
            else
                head = QString::fromUtf8(piece.left(kHeadLength));
            bookmarks_ = IsBookmarkFile(head);
            source_ = ScanSource{bookmarks_ ? QString() : PageAddressOfMarkup(head, known_), true, proxy_};
        }
        if (bookmarks_) {
            if constexpr (std::is_same_v<Text, QString>)
                bookmarkText_ += piece;
            else
                bookmarkText_ += QString::fromUtf8(piece);
            if (last)
                TakeBookmarks(bookmarkText_, list_, proxy_);
            return true;
        }
        if constexpr (std::is_same_v<Text, QString>) {
            if (!wide_)
                wide_.emplace(list_, source_);
            wide_->feed(piece, last);
        } else {
            if (!utf8_)
                utf8_.emplace(list_, source_);
            utf8_->feed(piece, last);
        }
        return true;
    }

private:
    LinkList& list_;
    QString known_;
    ProxyCredentials proxy_;
    bool started_ = false;
    bool bookmarks_ = false;
    QString bookmarkText_;
    ScanSource source_;
    std::optional<PieceScan<QString>> wide_;
    std::optional<PieceScan<QByteArray>> utf8_;
};

} // namespace

bool ExtractTextFileLinks(const QString& path, LinkList& list, const ProxyCredentials& proxy,
                          const ScanProgress& progress) {
    const ScanSource source{QString(), false, proxy};
    PieceScan<QByteArray> utf8Scan(list, source);
    PieceScan<QString> wideScan(list, source);
    LineJoiner<QByteArray> utf8Lines;
    LineJoiner<QString> wideLines;
    TextPieces pieces;
    pieces.utf8 = [&](const QByteArray& piece, bool last) {
        utf8Scan.feed(utf8Lines.join(piece, last), last);
        return true;
    };
    pieces.wide = [&](const QString& piece, bool last) {
        wideScan.feed(wideLines.join(piece, last), last);
        return true;
    };
    return ReadTextPieces(path, pieces, progress);
}

void ExtractTextLinks(QStringView text, LinkList& list, const ProxyCredentials& proxy,
                      const ScanProgress& progress) {
    QString trimmed = TrimSpacesAndControls(text).toString();
    CutAtNul(trimmed);
    ScanTextForLinks(QStringView(JoinLines(trimmed, true)), list, QString(), proxy, progress);
}

void ScanHtmlText(QStringView text, LinkList& list, const QString& knownAddress,
                  const ProxyCredentials& proxy, const ScanProgress& progress) {
    const QStringView head = text.left(kHeadLength);
    if (IsBookmarkFile(head)) {
        TakeBookmarks(text, list, proxy);
        return;
    }
    const ScanSource source{PageAddressOfMarkup(head, knownAddress), true, proxy};
    ScanTextForLinks(text, list, source, progress);
}

void ScanHtmlText(QByteArrayView utf8, LinkList& list, const QString& knownAddress,
                  const ProxyCredentials& proxy, const ScanProgress& progress) {
    const QString head = QString::fromUtf8(utf8.first(std::min(utf8.size(), kHeadLength)));
    if (IsBookmarkFile(head)) {
        TakeBookmarks(QString::fromUtf8(utf8), list, proxy);
        return;
    }
    const ScanSource source{PageAddressOfMarkup(head, knownAddress), true, proxy};
    ScanTextForLinks(utf8, list, source, progress);
}

bool ImportHtmlFile(const QString& path, LinkList& list, const ProxyCredentials& proxy,
                    const ScanProgress& progress) {
    HtmlPieces html(list, QString(), proxy);
    TextPieces pieces;
    // UTF-8, and a character set the program does not know, are scanned as the bytes they are.
    pieces.decoderFor = [](const QByteArray& head) {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(head);
        if (!decoder.isValid() || QByteArrayView(decoder.name()) == QByteArrayView("UTF-8"))
            return QStringDecoder();
        return decoder;
    };
    pieces.utf8 = [&html](const QByteArray& piece, bool last) {
        return html.take(piece, last);
    };
    pieces.wide = [&html](const QString& piece, bool last) {
        return html.take(piece, last);
    };
    return ReadTextPieces(path, pieces, progress);
}

ImportFileKind ImportFileKindOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"htm" || suffix == u"html")
        return ImportFileKind::Html;
    if (suffix == u"mht" || suffix == u"mhtml")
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
