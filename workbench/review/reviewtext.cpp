#include "workbench/review/reviewtext.h"

#include <QStringBuilder>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace lumora {

namespace {

bool IsPairAt(QStringView text, qsizetype i) {
    return i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate();
}

char16_t AsciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace

qsizetype CharacterCount(QStringView text) {
    // Each low surrogate that follows a high one is the second half of a character.
    const char16_t* units = text.utf16();
    qsizetype pairs = 0;
    for (qsizetype i = 1; i < text.size(); ++i)
        pairs += (units[i] & 0xFC00) == 0xDC00 && (units[i - 1] & 0xFC00) == 0xD800;
    return text.size() - pairs;
}

QStringView FirstCharacters(QStringView text, qsizetype n) {
    if (n >= text.size())
        return text;
    qsizetype i = 0;
    for (qsizetype taken = 0; taken < n && i < text.size(); ++taken)
        i += IsPairAt(text, i) ? 2 : 1;
    return text.first(i);
}

QString CutWithEllipsis(QStringView text, qsizetype n) {
    const QStringView head = FirstCharacters(text, n);
    if (head.size() == text.size())
        return text.toString();
    return head % QLatin1String("...");
}

// Encodes UTF-16 as UTF-8 straight into the page, escaping on the way: a page takes thousands of
// texts, and none of them needs a buffer of its own.
void AppendEscaped(QByteArray& page, QStringView text) {
    const qsizetype start = page.size();
    // At most six bytes for a unit: "&quot;"; a character takes at most three bytes per unit.
    page.resize(start + 6 * text.size());
    char* out = page.data() + start;
    const char16_t* units = text.utf16();
    const qsizetype count = text.size();
    const auto put = [&out](const char* bytes, qsizetype n) {
        std::memcpy(out, bytes, static_cast<std::size_t>(n));
        out += n;
    };
    for (qsizetype i = 0; i < count; ++i) {
        const char32_t c = units[i];
        if (c < 0x80) {
            switch (c) {
            case u'&':
                put("&amp;", 5);
                break;
            case u'<':
                put("&lt;", 4);
                break;
            case u'>':
                put("&gt;", 4);
                break;
            case u'"':
                put("&quot;", 6);
                break;
            default:
                *out++ = (c < u' ' && c != u'\t') ? ' ' : static_cast<char>(c);
                break;
            }
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if ((c & 0xFC00) == 0xD800 && i + 1 < count && (units[i + 1] & 0xFC00) == 0xDC00) {
            const char32_t point = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
            *out++ = static_cast<char>(0xF0 | (point >> 18));
            *out++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (point & 0x3F));
        } else if ((c & 0xF800) == 0xD800) {
            put("\xEF\xBF\xBD", 3); // half a pair alone: the replacement character
        } else {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    page.resize(out - page.data());
}

void AppendEscapedUtf8(QByteArray& page, QByteArrayView text) {
    if (!text.isValidUtf8()) {
        AppendEscaped(page, QString::fromUtf8(text));
        return;
    }
    // Every character that needs escaping is a single byte in UTF-8: runs without any are copied
    // whole.
    const char* run = text.data();
    const char* const end = text.data() + text.size();
    for (const char* p = run; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c > '>')
            continue;
        const char* replacement = nullptr;
        switch (c) {
        case '&':
            replacement = "&amp;";
            break;
        case '<':
            replacement = "&lt;";
            break;
        case '>':
            replacement = "&gt;";
            break;
        case '"':
            replacement = "&quot;";
            break;
        default:
            if (c < ' ' && c != '\t')
                replacement = " ";
            break;
        }
        if (replacement) {
            page.append(run, p - run);
            page.append(replacement);
            run = p + 1;
        }
    }
    page.append(run, end - run);
}

QByteArray EscapeHtml(QStringView text) {
    QByteArray escaped;
    AppendEscaped(escaped, text);
    return escaped;
}

namespace {

// Reads the scheme as a browser does: tabs and line breaks anywhere are ignored, and so are
// spaces and control characters before it.
template <typename Text> bool HasScriptScheme(const Text& address) {
    char16_t scheme[11];
    qsizetype length = 0;
    for (const auto unit : address) {
        const char16_t c = static_cast<char16_t>(static_cast<std::make_unsigned_t<decltype(unit)>>(unit));
        if (c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (length == 0 && c <= u' ')
            continue;
        if (c == u':') {
            const QStringView name(scheme, length);
            return name == u"javascript" || name == u"vbscript" || name == u"data";
        }
        if (length == 10)
            return false;
        scheme[length++] = AsciiLower(c);
    }
    return false;
}

} // namespace

bool IsScriptAddress(QStringView address) {
    return HasScriptScheme(std::u16string_view(address.utf16(), static_cast<std::size_t>(address.size())));
}

bool IsScriptAddress(QByteArrayView address) {
    return HasScriptScheme(std::string_view(address.data(), static_cast<std::size_t>(address.size())));
}

QStringView LinkTarget(QStringView address) {
    return IsScriptAddress(address) ? QStringView() : address;
}

} // namespace lumora
