#include "common/urltext.h"

#include <QLatin1String>
#include <QList>
#include <optional>
#include <string>
#include <string_view>

namespace lumora {
namespace {

const QLatin1String kSchemePrefixes[] = {
    QLatin1String("http:"),  QLatin1String("https:"),  QLatin1String("ftp:"),   QLatin1String("gopher:"),
    QLatin1String("nntp:"),  QLatin1String("news:"),   QLatin1String("snews:"), QLatin1String("telnet:"),
    QLatin1String("wais:"),  QLatin1String("mailto:"), QLatin1String("res:"),   QLatin1String("file:"),
    QLatin1String("about:"), QLatin1String("local:"),  QLatin1String("shell:"),
};

const QLatin1String kLinkSchemes[] = {
    QLatin1String("http://"),   QLatin1String("https://"), QLatin1String("ftp://"),
    QLatin1String("gopher://"), QLatin1String("res://"),   QLatin1String("file://"),
};

char16_t AsciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

// The prefix is lower case; only the letters A to Z of the text are lowered before comparing.
bool StartsWithAsciiCaseless(const QString& text, QLatin1String lowerPrefix) {
    if (text.size() < lowerPrefix.size())
        return false;
    for (qsizetype i = 0; i < lowerPrefix.size(); ++i) {
        if (AsciiLower(text[i].unicode()) != char16_t(lowerPrefix[i].unicode()))
            return false;
    }
    return true;
}

bool IsSpaceOrControl(QChar c) {
    return c.unicode() <= u' ';
}

// A pair of surrogates is one character.
qsizetype CharacterCount(const QString& text) {
    qsizetype count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --count;
    }
    return count;
}

// ---- Reference resolution (RFC 3986) ----

// The five components of RFC 3986 appendix B. An undefined component differs from an empty one:
// "http://a/b?" has an empty query, "http://a/b" none.
struct UriParts {
    std::optional<QString> scheme;
    std::optional<QString> authority;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;
};

bool IsAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ). Text before the first ":" that is not a scheme by
// this rule (such as "my file:x.htm") leaves the reference relative, as a browser treats it.
bool IsSchemeName(QStringView name) {
    if (name.isEmpty() || !IsAsciiLetter(name[0]))
        return false;
    for (QChar c : name) {
        if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

// ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?
UriParts SplitUri(const QString& text) {
    UriParts parts;
    QString rest = text;
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0) {
        parts.fragment = rest.mid(hash + 1);
        rest.truncate(hash);
    }
    const qsizetype question = rest.indexOf(u'?');
    if (question >= 0) {
        parts.query = rest.mid(question + 1);
        rest.truncate(question);
    }
    const qsizetype colon = rest.indexOf(u':');
    if (colon > 0) {
        const QStringView name = QStringView(rest).left(colon);
        if (!name.contains(u'/') && IsSchemeName(name)) {
            parts.scheme = name.toString();
            rest.remove(0, colon + 1);
        }
    }
    if (rest.startsWith(QLatin1String("//"))) {
        const qsizetype slash = rest.indexOf(u'/', 2);
        const qsizetype end = slash < 0 ? rest.size() : slash;
        parts.authority = rest.mid(2, end - 2);
        rest.remove(0, end);
    }
    parts.path = rest;
    return parts;
}

// Section 5.3.
QString JoinUri(const UriParts& parts) {
    QString text;
    if (parts.scheme)
        text += *parts.scheme + u':';
    if (parts.authority)
        text += QLatin1String("//") + *parts.authority;
    text += parts.path;
    if (parts.query)
        text += u'?' + *parts.query;
    if (parts.fragment)
        text += u'#' + *parts.fragment;
    return text;
}

// Drops the last segment of the output together with the "/" before it.
void DropLastSegment(QString& output) {
    output.truncate(qMax<qsizetype>(0, output.lastIndexOf(u'/')));
}

// Section 5.2.4, rule by rule.
QString RemoveDotSegments(const QString& path) {
    QString input = path;
    QString output;
    while (!input.isEmpty()) {
        if (input.startsWith(QLatin1String("../"))) {
            input.remove(0, 3);
        } else if (input.startsWith(QLatin1String("./"))) {
            input.remove(0, 2);
        } else if (input.startsWith(QLatin1String("/./"))) {
            input.remove(0, 2);
        } else if (input == QLatin1String("/.")) {
            input = QStringLiteral("/");
        } else if (input.startsWith(QLatin1String("/../"))) {
            input.remove(0, 3);
            DropLastSegment(output);
        } else if (input == QLatin1String("/..")) {
            input = QStringLiteral("/");
            DropLastSegment(output);
        } else if (input == QLatin1String(".") || input == QLatin1String("..")) {
            input.clear();
        } else {
            const qsizetype next = input.indexOf(u'/', 1);
            const qsizetype length = next < 0 ? input.size() : next;
            output += QStringView(input).left(length);
            input.remove(0, length);
        }
    }
    return output;
}

// Section 5.2.3.
QString MergePaths(const UriParts& base, const QString& referencePath) {
    if (base.authority && base.path.isEmpty())
        return u'/' + referencePath;
    const qsizetype lastSlash = base.path.lastIndexOf(u'/');
    return base.path.left(lastSlash + 1) + referencePath;
}

// Section 5.2.2. The base must have a scheme unless the reference has one.
UriParts ResolveReference(const UriParts& base, const UriParts& reference) {
    UriParts target;
    target.fragment = reference.fragment;
    if (reference.scheme) {
        target.scheme = reference.scheme;
        target.authority = reference.authority;
        target.path = RemoveDotSegments(reference.path);
        target.query = reference.query;
        return target;
    }
    target.scheme = base.scheme;
    if (reference.authority) {
        target.authority = reference.authority;
        target.path = RemoveDotSegments(reference.path);
        target.query = reference.query;
        return target;
    }
    target.authority = base.authority;
    if (reference.path.isEmpty()) {
        target.path = base.path;
        target.query = reference.query ? reference.query : base.query;
    } else {
        if (reference.path.startsWith(u'/'))
            target.path = RemoveDotSegments(reference.path);
        else
            target.path = RemoveDotSegments(MergePaths(base, reference.path));
        target.query = reference.query;
    }
    return target;
}

// ---- Word breaking ----

constexpr size_t kLongestWord = 32;
constexpr size_t kPieceLength = 31;

// Characters that may stand in a file name: everything but the control characters, \ / : * ? " < > |
// and the three marks U+00A6, U+00A7 and U+00B6.
bool IsFileNameCharacter(char32_t c) {
    if (c < 32)
        return false;
    switch (c) {
    case U'\\':
    case U'/':
    case U':':
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U'|':
    case U'\u00A6':
    case U'\u00A7':
    case U'\u00B6':
        return false;
    default:
        return true;
    }
}

// Spaces, control characters, the typographic quotes, bullet and dashes, and whatever may not
// stand in a file name.
bool IsWordBreakCharacter(char32_t c) {
    if (c <= 32)
        return true;
    switch (c) {
    case U'\u2018':
    case U'\u2019':
    case U'\u201C':
    case U'\u201D':
    case U'\u2022':
    case U'\u2013':
    case U'\u2014':
        return true;
    default:
        return !IsFileNameCharacter(c);
    }
}

// Rule a: a space after every "," or "." at positions 1 to length - 2. Other characters that may
// not stand in a file name became spaces before words were formed, so none is left to test here.
std::u32string SpaceAfterPunctuation(std::u32string_view word) {
    std::u32string out;
    for (size_t i = 0; i < word.size(); ++i) {
        out += word[i];
        if (i + 2 < word.size() && (word[i] == U',' || word[i] == U'.'))
            out += U' ';
    }
    return out;
}

// Rule b: a space before every upper-case letter at positions 2 to length - 2.
std::u32string SpaceBeforeCapitals(std::u32string_view word) {
    std::u32string out;
    for (size_t i = 0; i < word.size(); ++i) {
        if (i >= 1 && i + 2 < word.size() && QChar::isUpper(word[i]))
            out += U' ';
        out += word[i];
    }
    return out;
}

// Rule c: (length div 32) spaces, after the 31st character and after each further 31.
std::u32string SpaceEveryPiece(std::u32string_view word) {
    const size_t spaces = word.size() / kLongestWord;
    std::u32string out;
    for (size_t i = 0; i < word.size(); ++i) {
        out += word[i];
        const size_t done = i + 1;
        if (done % kPieceLength == 0 && done / kPieceLength <= spaces)
            out += U' ';
    }
    return out;
}

// Each rule sees the word as it was; the first rule that inserts a space wins. Rule c always does.
std::u32string BreakWord(std::u32string_view word) {
    if (word.size() <= kLongestWord)
        return std::u32string(word);
    std::u32string broken = SpaceAfterPunctuation(word);
    if (broken.size() > word.size())
        return broken;
    broken = SpaceBeforeCapitals(word);
    if (broken.size() > word.size())
        return broken;
    return SpaceEveryPiece(word);
}

} // namespace

QString UrlSchemePrefix(const QString& address) {
    for (QLatin1String prefix : kSchemePrefixes) {
        if (StartsWithAsciiCaseless(address, prefix))
            return prefix;
    }
    return {};
}

bool HasLinkScheme(const QString& address) {
    for (QLatin1String scheme : kLinkSchemes) {
        if (StartsWithAsciiCaseless(address, scheme))
            return true;
    }
    return false;
}

bool IsAbsoluteUrl(const QString& link) {
    for (qsizetype i = 0; i < link.size(); ++i) {
        const QChar c = link[i];
        if (c == u':' && i + 1 < link.size() && (link[i + 1] == u'/' || link[i + 1] == u'\\'))
            return true;
        if (c == u'?' || c == u'#')
            return false;
    }
    return false;
}

QString UrlBase(const QString& address) {
    return address.left(address.lastIndexOf(u'/') + 1);
}

QString CombineUrl(const QString& base, const QString& relative) {
    const UriParts reference = SplitUri(TrimSpacesAndControls(relative).toString());
    const UriParts baseParts = SplitUri(TrimSpacesAndControls(base).toString());
    const QString combined = (reference.scheme || baseParts.scheme)
                                 ? JoinUri(ResolveReference(baseParts, reference))
                                 : TrimSpacesAndControls(relative).toString();
    if (CharacterCount(combined) > kMaxCombinedUrlLength)
        return {};
    return TrimSpacesAndControls(combined).toString();
}

QString StripProxyCredentials(const QString& address, const ProxyCredentials& proxy) {
    if (!proxy.useProxy || proxy.user.isEmpty())
        return address;
    const QString credentials = proxy.user + u':' + proxy.password + u'@';
    const qsizetype at = address.indexOf(credentials, 0, Qt::CaseSensitive);
    if (at < 0)
        return address;
    QString stripped = address;
    return stripped.remove(at, credentials.size());
}

// Every character is treated alike, the last one included: the end of the text acts as the space
// after the last word, so a trailing word-break character becomes a space and the last word is
// broken like any other. The text is walked in UTF-16; only a word long enough to be broken is
// taken apart into code points.
QString BreakLongWords(const QString& text) {
    const QStringView trimmed = TrimSpacesAndControls(text);
    const char16_t* units = trimmed.utf16();
    const qsizetype count = trimmed.size();
    QString out;
    out.reserve(count + count / qsizetype(kLongestWord) + 1);
    qsizetype wordStart = 0; // where the current word begins in out
    size_t wordLength = 0;   // its length in characters
    bool lastWasSpace = false;
    const auto endWord = [&] {
        if (wordLength > kLongestWord) {
            const QList<uint> points = QStringView(out).sliced(wordStart).toUcs4();
            const std::u32string broken = BreakWord(std::u32string_view(
                reinterpret_cast<const char32_t*>(points.constData()), size_t(points.size())));
            out.truncate(wordStart);
            out += QString::fromUcs4(broken.data(), qsizetype(broken.size()));
        }
        wordLength = 0;
    };
    qsizetype length = 1; // of the character at i, in UTF-16 units
    for (qsizetype i = 0; i < count; i += length) {
        char32_t c = units[i];
        length = 1;
        bool halfPair = false; // written as the replacement character
        if ((c & 0xF800) == 0xD800) {
            if ((c & 0xFC00) == 0xD800 && i + 1 < count && (units[i + 1] & 0xFC00) == 0xDC00) {
                c = QChar::surrogateToUcs4(char16_t(c), units[i + 1]);
                length = 2;
            } else {
                c = QChar::ReplacementCharacter;
                halfPair = true;
            }
        }
        if (IsWordBreakCharacter(c)) {
            if (!lastWasSpace) {
                endWord();
                out += u' ';
                wordStart = out.size();
            }
            lastWasSpace = true;
            continue;
        }
        if (halfPair)
            out += QChar(QChar::ReplacementCharacter);
        else
            out.append(reinterpret_cast<const QChar*>(units + i), length);
        ++wordLength;
        lastWasSpace = false;
    }
    endWord();
    return out;
}

QStringView TrimSpacesAndControls(QStringView text) {
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && IsSpaceOrControl(text[first]))
        ++first;
    while (end > first && IsSpaceOrControl(text[end - 1]))
        --end;
    return text.sliced(first, end - first);
}

} // namespace lumora
