#include "workbench/search/phrasematcher.h"

#include <gtest/gtest.h>
#include <random>

namespace lumora {
namespace {

struct Case {
    const char* phrase;
    bool caseSensitive;
    const char* text;
    bool inField; // the text as a record field
    bool inFile;  // the text as a saved page text
};

TEST(PhraseMatcher, fieldsAndTexts) {
    const Case cases[] = {
        {"Page", true, "my page", false, false},
        {"Page", true, "my Page", true, true},
        // Not case sensitive, a field must hold PAGE or page; a text may mix the cases.
        {"Page", false, "My Page", false, true},
        {"Page", false, "My PAGE", true, true},
        {"Page", false, "my page", true, true},
        {"Page", false, "My pAgE", false, true},
        {"page", false, "nothing here", false, false},
        // Outside ASCII every character has its own two forms.
        {"Äpfel", false, "grüne äpfel", true, true},
        {"привет", false, "ПрИвЕт мир", false, true},
        {"привет", false, "ПРИВЕТ мир", true, true},
        {"привет", true, "ПРИВЕТ мир", false, false},
        {"straße", false, "STRASSE", true, true},
        // The forms of one character never mix with those of another: U+0450 is D1 90, its upper
        // case U+0400 is D0 80, and D0 90 (U+0410) is neither.
        {"ѐ", false, "А", false, false},
        {"ѐ", false, "Ѐ", true, true},
        // Forms of different lengths: U+0130 lower-cases to i and a combining dot.
        {"İz", false, "xi\u0307Zx", false, true},
        {"İz", false, "xiZx", false, false},
        // Line breaks are bytes like any other.
        {"the line", false, "end of the\r\nline", false, false},
        {"the\nline", true, "end of the\nline", true, true},
        // A match lies entirely inside the text.
        {"page", false, "a pag", false, false},
        {"page", false, "a page", true, true},
        {"a", false, "A", true, true},
        {"", false, "anything", false, false},
        {"", true, "", false, false},
    };
    for (const Case& c : cases) {
        const PhraseMatcher matcher(QString::fromUtf8(c.phrase), c.caseSensitive);
        const QByteArray text(c.text);
        EXPECT_EQ(matcher.matchesField(text), c.inField) << c.phrase << " in " << c.text;
        EXPECT_EQ(matcher.find(text) >= 0, c.inFile) << c.phrase << " in " << c.text;
        // The same inside a longer text, which is scanned sixteen bytes at a time.
        const QByteArray padding(37, '.');
        const QByteArray padded = padding + text + padding;
        const qsizetype at = matcher.find(padded);
        EXPECT_EQ(at >= 0, c.inFile) << c.phrase << " within " << c.text;
        if (c.inFile) {
            EXPECT_EQ(at, padding.size() + matcher.find(text)) << c.phrase;
        }
    }
}

TEST(PhraseMatcher, findsThePhraseAmongBinaryAndBrokenBytes) {
    QByteArray text(5000, '\0');
    text.replace(100, 4, "\xff\xfe\x80\xc3");
    text.replace(4990, 7,
                 "\xff"
                 "WORLD\x80");
    text.truncate(4997);
    EXPECT_EQ(PhraseMatcher(QStringLiteral("world"), false).find(text), 4991);
    EXPECT_EQ(PhraseMatcher(QStringLiteral("world"), true).find(text), -1);
    EXPECT_EQ(PhraseMatcher(QStringLiteral("WORLD"), true).find(text), 4991);
}

// Against the plainest reading of the rule: the first position at which every character of the
// phrase stands in one of its forms. Texts of few letters make candidates everywhere, and their
// lengths put matches at the ends and across every sixteen-byte step.
TEST(PhraseMatcher, findsTheFirstPositionAPlainScanFinds) {
    const char* phrases[] = {"a", "ab", "aba", "Bab", "abba", "baab ab", "ÄbÄ", "бaБ", "\nb"};
    const char* alphabet[] = {"a", "A", "b", "B", " ", "\n", "ä", "Ä", "б", "Б"};
    std::mt19937 random(11);
    for (const char* phrase : phrases) {
        for (const bool caseSensitive : {false, true}) {
            const PhraseMatcher matcher(QString::fromUtf8(phrase), caseSensitive);
            const QString wanted = QString::fromUtf8(phrase);
            for (int round = 0; round < 300; ++round) {
                QByteArray text;
                const int pieces = int(random() % 40);
                for (int i = 0; i < pieces; ++i)
                    text += alphabet[random() % std::size(alphabet)];
                qsizetype expected = -1;
                for (qsizetype at = 0; at < text.size() && expected < 0; ++at) {
                    // The characters from here on, one by one, each in one of the phrase's forms.
                    const QString rest = QString::fromUtf8(text.mid(at));
                    if (!QUtf8StringView(text.left(at)).isValidUtf8())
                        continue;
                    if (rest.size() < wanted.size())
                        continue;
                    bool all = true;
                    for (qsizetype c = 0; c < wanted.size() && all; ++c) {
                        const QChar got = rest.at(c);
                        const QChar want = wanted.at(c);
                        all = caseSensitive ? got == want : (got == want.toUpper() || got == want.toLower());
                    }
                    if (all)
                        expected = at;
                }
                EXPECT_EQ(matcher.find(text), expected)
                    << phrase << (caseSensitive ? " exact" : "") << " in " << text.toHex().constData();
            }
        }
    }
}

TEST(PhraseMatcher, aVeryLongPhrase) {
    const QString phrase = QString(9999, QLatin1Char('x')) + QLatin1Char('y');
    const QByteArray text = QByteArray(20000, 'x') + 'y';
    EXPECT_EQ(PhraseMatcher(phrase, false).find(text), 10001);
    EXPECT_EQ(PhraseMatcher(phrase, true).find(QByteArray(20000, 'x')), -1);
    EXPECT_EQ(PhraseMatcher(phrase, true).find(QByteArray(9999, 'x')), -1) << "shorter than the phrase";
}

} // namespace
} // namespace lumora
