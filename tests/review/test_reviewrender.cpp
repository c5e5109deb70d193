// The three review pages of a project with images, as the browser engine draws them. The grabs
// go to the screenshot folder for looking at.

#include "browser/browsercontrol.h"
#include "tests/review/reviewfixtures.h"
#include "tests/support/recordfixtures.h"
#include "workbench/review/reviewpages.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebEngineProfile>
#include <gtest/gtest.h>
#include <memory>

namespace lumora::test {
namespace {

// A value that is unset or set to nothing falls back to the folder compiled in as
// LUMORA_REVIEW_SCREENSHOTS, which must be a string literal for QStringLiteral to take it.
QString ScreenshotFolder() {
    const QString folder = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
    return folder.isEmpty() ? QStringLiteral(LUMORA_REVIEW_SCREENSHOTS) : folder;
}

// A capture as the worker leaves it: a screenshot, a 250 x 187 thumbnail of it and a site icon.
void WriteImages(const TempFolder& project, const QString& key, const QColor& colour,
                 const QString& caption) {
    // QImage leaves the pixels of a new image uninitialised, so the fill has to come before the
    // painting.
    QImage screenshot(1024, 768, QImage::Format_RGB32);
    screenshot.fill(Qt::white);
    {
        // The block ends the painter's life, and with it the painting, before the image is saved
        // and scaled below.
        QPainter painter(&screenshot);
        painter.fillRect(0, 0, 1024, 120, colour);
        painter.fillRect(40, 180, 600, 40, QColor(0xC0, 0xC0, 0xC0));
        // Bar widths cycle through 900, 750 and 600 pixels. The last bar starts at 260 + 11 * 36 =
        // 656 and ends at 672, inside the 768 rows.
        for (int line = 0; line < 12; ++line)
            painter.fillRect(40, 260 + line * 36, 900 - (line % 3) * 150, 16, QColor(0xE0, 0xE0, 0xE0));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(56);
        painter.setFont(font);
        painter.drawText(QRect(40, 20, 944, 80), Qt::AlignVCenter, caption);
    }
    // A failed ASSERT returns from this helper only: the test is marked as failed, but
    // WriteProject carries on with the next record. The macro also needs the helper to return
    // void.
    ASSERT_TRUE(screenshot.save(project.file(QStringLiteral("Screenshot/") + key + QStringLiteral(".png"))));
    // Keeping the ratio would give 187.5 rows, so the exact size is forced. The 120-row colour
    // band shrinks to about 29 rows of 250 pixels, some 7000 pixels in the thumbnail file, which
    // leaves plenty for the count of 500 that the test asks for even after the caption takes its
    // share.
    const QImage thumbnail = screenshot.scaled(250, 187, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_TRUE(thumbnail.save(project.file(QStringLiteral("Screenshot/") + key + QStringLiteral(".jpg")),
                               "JPG", 90));
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(colour);
    ASSERT_TRUE(icon.save(project.file(QStringLiteral("Icon/") + key + QStringLiteral(".ico")), "ICO"));
}

// Seven URLs: three captured with every file, one whose title, address and outline carry markup
// and script, one never captured, and two more for a second Gallery row.
ReviewInput WriteProject(const TempFolder& project) {
    // QImage::save does not create folders, so all three must exist before the first image is
    // written.
    for (const char* sub : {"Icon", "Screenshot", "Data"})
        QDir().mkpath(project.file(QLatin1String(sub)));
    // The same key names a record's images, its outline and its row in the returned input; that is
    // what ties them together.
    const auto key = [](int n) {
        return QString::fromLatin1(FixtureKey(n));
    };
    // Keys 1, 2 and 3 get an outline. Keys 5 to 7 have images without one, and key 4 has no file
    // at all, so the pages also have to cope with partly filled records.
    const auto outline = [&](int n, const QByteArray& text) {
        project.write(QStringLiteral("Data/") + key(n) + QStringLiteral(".dt"), text);
    };
    WriteImages(project, key(1), QColor(200, 40, 160), QStringLiteral("Example Domain"));
    outline(
        1, OutlineText({"Example Domain"},
                       {"This domain is for use in illustrative examples in documents.",
                        "You may use this domain in literature without prior coordination or asking for "
                        "permission."},
                       {"\"https://example.test/more\">More information...<",
                        "\"https://example.test/about\">About<", "\"https://example.test/contact\">Contact<"},
                       {"Example Domain This domain is for use in illustrative examples in documents."}));
    WriteImages(project, key(2), QColor(30, 120, 200), QString::fromUtf8("K\xC3\xB6ln"));
    // The literals are split because a hex escape swallows every hex digit that follows: "\xBC"
    // directly before "cke" would be read as one escape, \xBCc, too large for a char.
    outline(2, OutlineText({},
                           {"Die Br\xC3\xBC"
                            "cke \xC3\xBC"
                            "ber den Rhein \xE2\x80\x93 eine Stra\xC3\x9F"
                            "e f\xC3\xBC"
                            "r alle."},
                           {"\"https://koeln.test/dom\">Der K\xC3\xB6lner Dom<"}, {}));
    // Key 3 gets an icon but neither screenshot nor thumbnail.
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(QColor(240, 160, 0));
    icon.save(project.file(QStringLiteral("Icon/") + key(3) + QStringLiteral(".ico")), "ICO");
    // Each script planted here, like the one in the address of this record's row, sets
    // document.title. The test compares the title with the project's, so one that runs on load
    // shows up there. The second link carries a plain & in both address and text.
    outline(3, OutlineText({}, {"A paragraph <em>with</em> markup & more."},
                           {"\"javascript:document.title='injected'\">Run<",
                            "\"https://markup.test/a?x=1&y=2\">A & B<"},
                           {"First block <script>document.title='injected'</script>",
                            "Second line & \"quoted\"", "Third line of the block."}));
    WriteImages(project, key(5), QColor(40, 160, 80), QStringLiteral("Alpha"));
    WriteImages(project, key(6), QColor(230, 200, 30), QStringLiteral("Short"));
    WriteImages(project, key(7), QColor(120, 60, 200), QStringLiteral("Seventh"));
    // This title has 116 characters, and the address paired with it below has 19 + 130 = 149.
    const QString longTitle =
        QStringLiteral("A title far longer than any style shows whole, so that every style has to "
                       "cut it somewhere before its end, with dots");
    // The fields are the project title, the project folder and the rows, in that order. Row order
    // matters: keys 1 and 2 come first, and their band colours are the ones the test looks for.
    // With five cells to a Gallery row, keys 6 and 7 fall into the second.
    return {QString::fromUtf8("\xC3\x9C"
                              "berblick & <Co>"),
            project.path(),
            {{key(1), QStringLiteral("Example Domain"), QStringLiteral("https://example.test/")},
             {key(2),
              QString::fromUtf8("\xC3\x9C"
                                "ber die Br\xC3\xBC"
                                "cke \xE2\x80\x93 Stra\xC3\x9F"
                                "e nach K\xC3\xB6ln"),
              QStringLiteral("https://koeln.test/bruecke")},
             {key(3), QStringLiteral("<b>Bold</b> & \"Quotes\""),
              QStringLiteral("https://markup.test/?q=\"><script>document.title='injected'</script>")},
             {key(4), longTitle, QStringLiteral("https://never.test/") + QString(130, u'p')},
             {key(5), QStringLiteral("Alpha beta gamma delta epsilon zeta eta theta iota"),
              QStringLiteral("https://alpha.test/")},
             {key(6), QStringLiteral("Short"), QStringLiteral("https://short.test/")},
             {key(7), QStringLiteral("Seventh page"), QStringLiteral("https://seventh.test/")}}};
}

// How many pixels lie within a few steps of the colour: the thumbnails are JPEG.
int PixelsNear(const QImage& image, const QColor& colour) {
    int count = 0;
    // In RGB32 each pixel is one QRgb, which the cast of the scan line below relies on. A null
    // image stays null with height 0, so it counts 0 pixels.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // The comparison adds 0 or 1. Every channel must differ by less than 16, so a red of
            // 200 accepts 185 to 215.
            count += std::abs(qRed(line[x]) - colour.red()) < 16 &&
                     std::abs(qGreen(line[x]) - colour.green()) < 16 &&
                     std::abs(qBlue(line[x]) - colour.blue()) < 16;
        }
    }
    return count;
}

// All three pages come from one GenerateReviews call. Each is then loaded from disk, checked for
// its title, polled until its drawing settles and saved as a picture.
TEST(ReviewRenderTest, EachPageShowsItsTitleAndThumbnailsAndRunsNoScriptFromTheData) {
    TempFolder project;
    const ReviewInput input = WriteProject(project);
    QString error;
    ASSERT_TRUE(GenerateReviews(input, {}, &error)) << error.toStdString();

    // Declared outside the loop, so each page's control is destroyed before the profile it uses.
    std::unique_ptr<QWebEngineProfile> profile(BrowserControl::NewOffTheRecordProfile(nullptr));
    ASSERT_TRUE(QDir().mkpath(ScreenshotFolder()));
    // Paired by index with kReviewPageNames: a change of order there has to be made here too, or
    // the pictures get the wrong names.
    const char* names[] = {"review-simple.png", "review-gallery.png", "review-gray-granite.png"};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(kReviewPageNames[page]);
        // A control of its own for every page: a grab never shows the page before.
        auto control = std::make_unique<BrowserControl>(profile.get());
        control->resize(1000, 1100);
        control->show();
        // The spy is connected before navigating, so its first entry belongs to this load.
        QSignalSpy complete(control.get(), &BrowserControl::documentComplete);
        ASSERT_TRUE(
            control->navigate(QUrl::fromLocalFile(project.file(QLatin1String(kReviewPageNames[page])))));
        ASSERT_TRUE(complete.wait(15000));
        EXPECT_TRUE(complete.first().at(1).toBool());
        // The title arrives as UTF-8 and as text; a script from the data would have changed it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return control->title() == input.projectTitle; }, 5000))
            << control->title().toStdString();
        // The engine draws the page in pieces: the grab counts once it shows the first two
        // thumbnails and has stopped changing.
        QImage image;
        QImage before;
        // At least two polls are needed, since the first one compares its grab with a null image.
        // The last grab stays in `image` after the wait, even when the wait times out.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                before = image;
                image = control->grabImage();
                // The cheap comparison comes first, so pixels are counted only once two grabs
                // agree. The colours are the bands of keys 1 and 2.
                return image == before && PixelsNear(image, QColor(200, 40, 160)) > 500 &&
                       PixelsNear(image, QColor(30, 120, 200)) > 500;
            },
            10000))
            << "the first two thumbnails are not drawn";
        // Checked a second time because a script could have run after the first check, while the
        // page was still being drawn.
        EXPECT_EQ(control->title(), input.projectTitle);
        // As the wait above is an EXPECT, a page that never settles still leaves its last grab
        // here to look at.
        EXPECT_TRUE(image.save(ScreenshotFolder() + QLatin1Char('/') + QLatin1String(names[page])));
    }
}

} // namespace
} // namespace lumora::test
