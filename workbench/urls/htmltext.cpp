/*
 * Reads the little HTML that link extraction needs straight from the markup, without building a
 * tree: character references, single tags, a page's own address and the mark of a bookmark file.
 * ForEachTag finds a tag and hands its raw attribute text to a visitor, which asks TagAttribute
 * for one value and gets it back with its references decoded. PageAddressOfMarkup runs this path
 * for the base tag and, when it needs a fallback, for canonical links. Nothing is remembered
 * between calls. The views a visitor receives point into the caller's text and last no longer than
 * it does.
 */
#include "workbench/urls/htmltext.h"

#include "common/urltext.h"

#include <QStringList>
#include <array>

namespace lumora {

namespace {

// The lookup tries the entries in table order and gives up at a legacy name that runs on into a
// letter or digit. A new name that begins with a legacy one must therefore stand before it.
struct NamedReference {
    const char16_t* name;
    char16_t character;
    bool legacy; // browsers accept it without its ";"
};

// The named references that occur in addresses and in the attributes around them.
constexpr std::array<NamedReference, 37> kNamedReferences = {{
    {u"amp", u'&', true},       {u"AMP", u'&', true},   {u"lt", u'<', true},      {u"LT", u'<', true},
    {u"gt", u'>', true},        {u"GT", u'>', true},    {u"quot", u'"', true},    {u"QUOT", u'"', true},
    {u"nbsp", 0xA0, true},      {u"copy", 0xA9, true},  {u"COPY", 0xA9, true},    {u"reg", 0xAE, true},
    {u"REG", 0xAE, true},       {u"shy", 0xAD, true},   {u"apos", u'\'', false},  {u"sol", u'/', false},
    {u"colon", u':', false},    {u"num", u'#', false},  {u"percnt", u'%', false}, {u"quest", u'?', false},
    {u"equals", u'=', false},   {u"lpar", u'(', false}, {u"rpar", u')', false},   {u"period", u'.', false},
    {u"comma", u',', false},    {u"excl", u'!', false}, {u"plus", u'+', false},   {u"dollar", u'$', false},
    {u"commat", u'@', false},   {u"lsqb", u'[', false}, {u"rsqb", u']', false},   {u"lowbar", u'_', false},
    {u"tilde", u'~', false},    {u"ast", u'*', false},  {u"semi", u';', false},   {u"Tab", u'\t', false},
    {u"NewLine", u'\n', false},
}};

// The characters that 128 to 159 stand for in a numeric reference.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsAsciiAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool IsHtmlSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f';
}

int DigitValue(QChar c, int radix) {
    const char16_t u = c.unicode();
    int v = -1;
    if (u >= u'0' && u <= u'9')
        v = u - u'0';
    else if (u >= u'a' && u <= u'f')
        v = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        v = u - u'A' + 10;
    // Letters count as 10 to 15 whatever the radix, so this test is what turns away "a" in a
    // decimal number.
    return v < radix ? v : -1;
}

// A numeric reference at text[p] == '&', text[p+1] == '#': appends its character and answers the
// position after it, or -1 when there are no digits.
qsizetype NumericReference(QStringView text, qsizetype p, QString& out) {
    qsizetype q = p + 2;
    int radix = 10;
    if (q < text.size() && (text[q] == u'x' || text[q] == u'X')) {
        radix = 16;
        ++q;
    }
    const qsizetype digits = q;
    char32_t value = 0;
    bool overflow = false;
    for (; q < text.size(); ++q) {
        const int d = DigitValue(text[q], radix);
        if (d < 0)
            break;
        value = value * char32_t(radix) + char32_t(d);
        // Holding the value just above the Unicode range keeps it from wrapping round in 32 bits,
        // however many digits follow, while the loop still consumes them all.
        if (value > 0x10FFFF) {
            overflow = true;
            value = 0x110000;
        }
    }
    // Nothing has been appended yet, so the caller can copy the "&" as plain text.
    if (q == digits)
        return -1;
    if (q < text.size() && text[q] == u';')
        ++q;
    // Zero, surrogate halves and values beyond Unicode become the replacement character. 128 to
    // 159 go through the table: "&#150;" is 0x96, index 22, and gives 0x2013.
    if (overflow || value == 0 || (value >= 0xD800 && value <= 0xDFFF))
        value = 0xFFFD;
    else if (value >= 0x80 && value <= 0x9F)
        value = kWindows1252High[value - 0x80];
    const char32_t one[1] = {value};
    out.append(QString::fromUcs4(one, 1));
    return q;
}

// A named reference at text[p] == '&': appends its character and answers the position after it,
// or -1 when none of the known names stands there as a browser would take it in an attribute.
qsizetype NamedReferenceAt(QStringView text, qsizetype p, QString& out) {
    const QStringView rest = text.mid(p + 1);
    for (const NamedReference& ref : kNamedReferences) {
        const QStringView name(ref.name);
        if (!rest.startsWith(name))
            continue;
        const qsizetype after = p + 1 + name.size();
        if (after < text.size() && text[after] == u';') {
            out.append(QChar(ref.character));
            return after + 1;
        }
        // A longer name may still match further down: "&commat;" first meets "comma", which is
        // followed by "t" and not by ";", and goes on to "commat".
        if (!ref.legacy)
            continue;
        // Keeps query strings whole: in "?a=1&copy=2" the "=" after "copy" shows a parameter, so
        // the "&" stays as it is.
        if (after < text.size() && (IsAsciiAlnum(text[after]) || text[after] == u'='))
            return -1;
        out.append(QChar(ref.character));
        return after;
    }
    return -1;
}

bool StartsWithAsciiWord(QStringView text, qsizetype p, QStringView word) {
    return text.mid(p).startsWith(word, Qt::CaseInsensitive);
}

// An address that a page may name as its own.
QString PageAddressCandidate(const std::optional<QString>& value) {
    // An empty string stands for "no usable address" here and in the functions that build on this
    // one.
    if (!value)
        return {};
    const QString address = TrimSpacesAndControls(*value).toString();
    return HasLinkScheme(address) ? address : QString();
}

// <!-- saved from url=(0025)http://example.test/page -->: the number counts the address's
// characters. A number that does not fit takes the address up to the next space or "-->".
QString SavedFromAddress(QStringView markup) {
    static const QString kMark = QStringLiteral("saved from url=(");
    const qsizetype mark = markup.indexOf(kMark, 0, Qt::CaseInsensitive);
    if (mark < 0)
        return {};
    qsizetype p = mark + kMark.size();
    qsizetype length = 0;
    const qsizetype digits = p;
    // At most six digits are read, which bounds the length. A seventh digit then stands where the
    // ")" must be, and the mark is rejected.
    while (p < markup.size() && DigitValue(markup[p], 10) >= 0 && p - digits < 6)
        length = length * 10 + DigitValue(markup[p++], 10);
    if (p == digits || p >= markup.size() || markup[p] != u')')
        return {};
    const qsizetype start = p + 1;
    qsizetype end = start;
    while (end < markup.size() && !IsHtmlSpace(markup[end]) && !StartsWithAsciiWord(markup, end, u"-->"))
        ++end;
    if (length > 0 && start + length <= end)
        end = start + length;
    return PageAddressCandidate(markup.mid(start, end - start).toString());
}

QString CanonicalAddress(QStringView markup) {
    QString found;
    ForEachTag(markup, u"link", [&found](QStringView attributes) {
        const std::optional<QString> rel = TagAttribute(attributes, u"rel");
        if (!rel)
            return true;
        // rel holds a list of words, so "canonical" may stand beside others; simplified() first
        // turns tabs and line breaks into single spaces.
        const QStringList tokens = rel->simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!tokens.contains(QStringLiteral("canonical"), Qt::CaseInsensitive))
            return true;
        found = PageAddressCandidate(TagAttribute(attributes, u"href"));
        // A canonical link without a usable address does not end the search; the next one gets its
        // turn.
        return found.isEmpty();
    });
    return found;
}

} // namespace

QString DecodeCharacterReferences(QStringView value) {
    if (!value.contains(u'&'))
        return value.toString();
    QString out;
    out.reserve(value.size());
    // One pass only, so decoded text is not decoded again: "&amp;lt;" becomes "&lt;" and not "<".
    for (qsizetype p = 0; p < value.size();) {
        if (value[p] != u'&') {
            out.append(value[p++]);
            continue;
        }
        const qsizetype after = (p + 1 < value.size() && value[p + 1] == u'#')
                                    ? NumericReference(value, p, out)
                                    : NamedReferenceAt(value, p, out);
        if (after < 0)
            out.append(value[p++]);
        else
            p = after;
    }
    return out;
}

// Expects the text after the tag's name, as ForEachTag passes it. The first attribute of that name
// wins, in any letter case. One without a value gives an empty string, which callers can tell from
// nullopt, the answer for a missing one.
std::optional<QString> TagAttribute(QStringView tag, QStringView name) {
    qsizetype p = 0;
    const qsizetype size = tag.size();
    while (p < size && tag[p] != u'>') {
        while (p < size && (IsHtmlSpace(tag[p]) || tag[p] == u'/'))
            ++p;
        const qsizetype nameStart = p;
        while (p < size && !IsHtmlSpace(tag[p]) && tag[p] != u'=' && tag[p] != u'>' &&
               (tag[p] != u'/' || p == nameStart))
            ++p;
        const QStringView attribute = tag.mid(nameStart, p - nameStart);
        while (p < size && IsHtmlSpace(tag[p]))
            ++p;
        QStringView value;
        if (p < size && tag[p] == u'=') {
            ++p;
            while (p < size && IsHtmlSpace(tag[p]))
                ++p;
            if (p < size && (tag[p] == u'"' || tag[p] == u'\'')) {
                const QChar quote = tag[p++];
                const qsizetype start = p;
                // A quoted value may hold spaces and ">". Without its closing quote it runs to the
                // end of the text.
                while (p < size && tag[p] != quote)
                    ++p;
                value = tag.mid(start, p - start);
                if (p < size)
                    ++p;
            } else {
                const qsizetype start = p;
                // A "/" does not end an unquoted value, or addresses would be cut at their first
                // slash.
                while (p < size && !IsHtmlSpace(tag[p]) && tag[p] != u'>')
                    ++p;
                value = tag.mid(start, p - start);
            }
        }
        if (!attribute.isEmpty() && attribute.compare(name, Qt::CaseInsensitive) == 0)
            return DecodeCharacterReferences(value);
        if (attribute.isEmpty() && p < size && tag[p] != u'>')
            ++p; // a stray character: go on after it
    }
    return std::nullopt;
}

void ForEachTag(QStringView text, QStringView name,
                const std::function<bool(QStringView attributes)>& visit) {
    const qsizetype size = text.size();
    for (qsizetype p = text.indexOf(u'<'); p >= 0 && p < size; p = text.indexOf(u'<', p + 1)) {
        if (!StartsWithAsciiWord(text, p + 1, name))
            continue;
        const qsizetype start = p + 1 + name.size();
        // The name must end here, otherwise a search for "a" would also stop at "<abbr" or
        // "<address".
        if (start < size && !IsHtmlSpace(text[start]) && text[start] != u'/' && text[start] != u'>')
            continue;
        // The tag ends at the first ">" outside a quoted value.
        qsizetype end = start;
        QChar quote;
        for (; end < size; ++end) {
            const QChar c = text[end];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                // A quote opens a value only after "=" or a space. The apostrophe in "title=it's"
                // is plain text and must not hide the ">" that follows.
                if (end > start && (text[end - 1] == u'=' || IsHtmlSpace(text[end - 1])))
                    quote = c;
            } else if (c == u'>') {
                break;
            }
        }
        // For a tag that is not closed, end is the text's size and the visitor gets all that
        // remains.
        if (!visit(text.mid(start, end - start)))
            return;
        // Going on from the tag's end keeps a "<" inside a quoted value from being taken for a new
        // tag.
        p = end;
    }
}

QString PageAddressOfMarkup(QStringView markup, const QString& knownAddress) {
    std::optional<QString> base;
    ForEachTag(markup, u"base", [&base](QStringView attributes) {
        base = TagAttribute(attributes, u"href");
        return !base; // the first <base> with an href counts
    });
    QString fallback = TrimSpacesAndControls(knownAddress).toString();
    // The fallback is replaced even if nothing is found, so a known address without a link scheme
    // is not returned. The canonical link is asked last.
    if (!HasLinkScheme(fallback))
        fallback = SavedFromAddress(markup);
    if (fallback.isEmpty())
        fallback = CanonicalAddress(markup);
    if (base) {
        if (const QString address = PageAddressCandidate(base); !address.isEmpty())
            return address;
        const QString relative = TrimSpacesAndControls(*base).toString();
        // A relative base needs an address to resolve against; without one it is ignored and the
        // result is empty.
        if (!fallback.isEmpty() && !relative.isEmpty()) {
            const QString resolved = CombineUrl(fallback, relative);
            if (HasLinkScheme(resolved))
                return resolved;
        }
    }
    return fallback;
}

bool IsBookmarkFile(QStringView head) {
    const qsizetype doctype = head.indexOf(u"<!DOCTYPE", 0, Qt::CaseInsensitive);
    if (doctype < 0)
        return false;
    const qsizetype end = head.indexOf(u'>', doctype);
    // Only the declaration itself is searched, so "bookmark-file" in the page's text does not
    // count. A length of -1 takes the rest when the ">" is missing.
    const QStringView declaration = head.mid(doctype, end < 0 ? -1 : end - doctype);
    return declaration.contains(u"bookmark-file", Qt::CaseInsensitive);
}

} // namespace lumora
