/*
 * Checks that the worker draws Japanese, Chinese, Korean and Arabic text with real glyphs. Every
 * script has two pages that differ only in their text, and all eight are captured in one batch.
 * The titles prove that the text itself arrived intact; the pixel count then tells real glyphs
 * from placeholder boxes.
 */
#include "tests/support/localwebserver.h"
#include "tests/support/screenshot.h"
#include "tests/worker/workerfixture.h"

#include <QImage>
#include <gtest/gtest.h>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;

// Two texts of one script with the same number of characters: drawn without a font for the
// script, both would be the same row of empty boxes.
struct ScriptPair {
    const char* script;
    QString first;
    QString second;
};

// The text is also the title, so the record can be compared with it. One line of 48px text under a
// 20px margin stays within the 120 rows compared below.
QByteArray PageOf(const QString& text) {
    return "<html><head><meta charset=\"utf-8\"><title>" + text.toUtf8() +
           "</title></head><body style=\"margin:0;background:#fff\">"
           "<p style=\"font:48px sans-serif;margin:20px\">" +
           text.toUtf8() + "</p></body></html>";
}

// How many pixels of the band at the top, where the text is, differ between the two pictures.
int DifferingPixelsInTextBand(const QImage& a, const QImage& b) {
    // Both pictures must have the same size and at least 120 rows; the test asserts this before
    // calling.
    int differing = 0;
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    }
    return differing;
}

TEST(WorkerScripts, PagesThatDifferOnlyInTheirTextGiveDifferentScreenshots) {
    const ScriptPair pairs[] = {
        {"japanese", u"日本語の文章です"_s, u"東京は晴れでした"_s},
        {"chinese", u"今天天气很好啊"_s, u"我们一起去学校"_s},
        {"korean", u"안녕하세요 세계"_s, u"대한민국 만세다"_s},
        {"arabic", u"مرحبا بالعالم"_s, u"كتاب جديد جدا"_s},
    };
    test::LocalWebServer server;
    QStringList paths;
    for (const ScriptPair& pair : pairs) {
        // With unequal lengths the rows of boxes would differ too, and a missing font would go
        // unnoticed.
        ASSERT_EQ(pair.first.size(), pair.second.size()) << pair.script;
        for (const QString& text : {pair.first, pair.second}) {
            // The number is the size before the append, so pair p owns pages 2p and 2p + 1: the
            // Korean pair, p = 2, has /4.html and /5.html.
            paths.append(u"/%1.html"_s.arg(paths.size()));
            server.addPage(paths.back().toStdString(), PageOf(text));
        }
    }
    ASSERT_TRUE(server.start());
    test::WorkerFolder folder;
    std::vector<LoadCommand> commands;
    for (const QString& path : paths) {
        const QByteArray key = "scripts" + QByteArray::number(commands.size()).rightJustified(12, '0');
        commands.push_back(folder.command(server.url(path).toEncoded(), key));
    }

    const std::vector<test::CaptureResult> results = test::CaptureAll(folder, commands);
    const auto screenshotOf = [&](size_t i) {
        return QImage(
            folder.projectFile(u"Screenshot/%1.png"_s.arg(QString::fromLatin1(commands[i].urlKey))));
    };
    for (size_t p = 0; p < std::size(pairs); ++p) {
        SCOPED_TRACE(pairs[p].script);
        const size_t first = 2 * p;
        for (size_t i : {first, first + 1}) {
            ASSERT_EQ(results[i].values.resultCode, "7");
            EXPECT_EQ(QString::fromUtf8(results[i].values.title),
                      i == first ? pairs[p].first : pairs[p].second);
        }
        const QImage a = screenshotOf(first);
        const QImage b = screenshotOf(first + 1);
        ASSERT_EQ(a.size(), QSize(800, 600));
        ASSERT_EQ(b.size(), a.size());
        test::SaveScreenshot(a, u"worker-script-%1.png"_s.arg(QLatin1String(pairs[p].script)));
        // Identical rows of boxes would give 0, so 500 leaves a clear margin.
        EXPECT_GT(DifferingPixelsInTextBand(a, b), 500) << "the two texts were drawn alike: a missing font?";
    }
}

} // namespace
} // namespace lumora
