// Screenshots a user can trust: on a machine whose processors are busy, no capture recorded as
// complete is a picture of nothing, and each matches the same page captured on an idle machine.
#include "tests/support/localwebserver.h"
#include "tests/support/printbytes.h"
#include "tests/support/scopedenv.h"
#include "tests/support/screenshot.h"
#include "tests/worker/workerfixture.h"
#include "worker/captureplan.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace lumora {
namespace {

// Processes that keep every processor busy while they live: two for each core.
class BusyProcessors {
public:
    BusyProcessors() {
        for (int i = 0; i < 2 * QThread::idealThreadCount(); ++i) {
            auto process = std::make_unique<QProcess>();
            process->start(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            EXPECT_TRUE(process->waitForStarted());
            processes_.push_back(std::move(process));
        }
    }
    ~BusyProcessors() {
        for (const auto& process : processes_) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> processes_;
};

QByteArray Png(int seed) {
    QImage image(160, 100, QImage::Format_RGB888);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor::fromHsv((seed * 37) % 360, 200, 220));
    painter.fillRect(QRect(10 + seed % 50, 20, 60, 40), QColor::fromHsv((seed * 91) % 360, 255, 120));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray Paragraphs(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "<p style=\"font-size:" + QByteArray::number(11 + i % 6) + "px\">Paragraph " +
                QByteArray::number(i) +
                ": the update run hands every address to a worker, which loads the page, writes its "
                "files and reports what it found.</p>";
    return text;
}

// The fixture pages: text-heavy, image-heavy, tall, in Korean, Chinese and Japanese, and one whose
// view really shows nothing: its only text lies far below it (a page without any text would end
// "Has errors" for its missing text file).
struct FixturePage {
    const char* name;
    const char* path;
    bool blank = false;
};
const FixturePage kPages[] = {
    {"text", "/text.html"}, {"images", "/images.html"},     {"tall", "/tall.html"},
    {"cjk", "/cjk.html"},   {"blank", "/blank.html", true},
};

void ServeFixturePages(test::LocalWebServer& server) {
    server.addPage("/text.html", "<html><head><title>Text</title></head><body><h1>Much text</h1>" +
                                     Paragraphs(300) + "</body></html>");
    QByteArray images =
        "<html><head><title>Images</title></head><body style=\"margin:4px\"><h3>Pictures</h3>";
    for (int i = 0; i < 30; ++i) {
        const QByteArray path = "/img/" + QByteArray::number(i) + ".png";
        server.addPage(path.toStdString(), Png(i), "image/png");
        images += "<img src=\"" + path + "\" width=\"160\" height=\"100\">";
    }
    server.addPage("/images.html", images + "</body></html>");
    server.addPage("/tall.html",
                   "<html><head><title>Tall</title></head><body><h2>A tall page</h2>" + Paragraphs(12) +
                       "<div style=\"height:40000px;background:linear-gradient(#ffffff,#003366)\">"
                       "</div><p>The end</p></body></html>");
    server.addPage(
        "/cjk.html",
        "<html><head><meta charset=\"utf-8\"><title>CJK</title></head><body>"
        "<h1>\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xEC\x95\x88\xEB\x82\xB4\xEC\x84\x9C</h1>" +
            QByteArray("<p>\xEC\x9D\xB4 \xEB\xAC\xB8\xEC\x84\x9C\xEB\x8A\x94 \xEC\x97\xAC\xEB\x9F\xAC "
                       "\xEC\x96\xB8\xEC\x96\xB4\xEB\xA1\x9C \xEB\x90\x9C "
                       "\xEC\x95\x88\xEB\x82\xB4\xEC\x84\x9C\xEC\x9E\x85\xEB\x8B\x88\xEB\x8B\xA4. "
                       "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE6\xA1\xA3 "
                       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE6\x9B\xB8</p>")
                .repeated(40) +
            "</body></html>");
    server.addPage("/blank.html", "<html><head><title>Blank</title></head><body>"
                                  "<p style=\"margin-top:5000px\">Far below</p></body></html>");
}

QImage Picture(const QString& file) {
    return QImage(file).convertToFormat(QImage::Format_RGB888);
}

// The share of pixels in which some colour channel differs by more than a little: 1 for images of
// different sizes.
double DifferingShare(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size())
        return 1;
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < 3 * a.width(); x += 3) {
            if (std::abs(p[x] - q[x]) > 24 || std::abs(p[x + 1] - q[x + 1]) > 24 ||
                std::abs(p[x + 2] - q[x + 2]) > 24)
                ++differing;
        }
    }
    return double(differing) / double(qint64(a.width()) * a.height());
}

class CaptureTrust : public ::testing::Test {
protected:
    void SetUp() override {
        ServeFixturePages(server);
        ASSERT_TRUE(server.start());
    }
    QString image(const QByteArray& key, const char* suffix) const {
        return folder.projectFile(u"Screenshot/" + QString::fromLatin1(key) + QLatin1String(suffix));
    }
    QString data(const QByteArray& key, const char* folderAndSuffix) const {
        return folder.projectFile(QString::fromLatin1(folderAndSuffix).arg(QString::fromLatin1(key)));
    }
    LoadCommand command(const FixturePage& page, const QByteArray& key) const {
        return folder.command(server.url(QString::fromLatin1(page.path)).toString().toUtf8(), key);
    }
    static QByteArray Key(const char* run, size_t n) {
        return QByteArray(run).leftJustified(12, '0') +
               QByteArray::number(qulonglong(n)).rightJustified(7, '0');
    }

    test::WorkerFolder folder;
    test::LocalWebServer server;
};

TEST_F(CaptureTrust, underLoadNoCompleteCaptureIsBlankAndEachMatchesAnIdleOne) {
    constexpr size_t kShown = std::size(kPages) - 1; // every page but the blank one
    // Two idle runs of the same pages: how much two captures of a page differ anyway.
    std::vector<LoadCommand> idleFirst;
    std::vector<LoadCommand> idleSecond;
    for (size_t p = 0; p < kShown; ++p) {
        idleFirst.push_back(command(kPages[p], Key("idlea", p)));
        idleSecond.push_back(command(kPages[p], Key("idleb", p)));
    }
    const std::vector<test::CaptureResult> idleResults = test::CaptureAll(folder, idleFirst);
    const std::vector<test::CaptureResult> idleAgain = test::CaptureAll(folder, idleSecond);
    std::vector<double> screenshotTolerance;
    std::vector<double> thumbnailTolerance;
    for (size_t p = 0; p < kShown; ++p) {
        ASSERT_EQ(idleResults[p].values.resultCode, QByteArray("7")) << kPages[p].name;
        ASSERT_EQ(idleAgain[p].values.resultCode, QByteArray("7")) << kPages[p].name;
        const QImage a = Picture(image(Key("idlea", p), ".png"));
        test::SaveScreenshot(Picture(image(Key("idlea", p), ".jpg")),
                             u"worker-idle-thumbnail-" + QString::fromLatin1(kPages[p].name) + u".png");
        ASSERT_FALSE(IsUniformImage(a)) << kPages[p].name;
        screenshotTolerance.push_back(DifferingShare(a, Picture(image(Key("idleb", p), ".png"))) + 0.002);
        thumbnailTolerance.push_back(
            DifferingShare(Picture(image(Key("idlea", p), ".jpg")), Picture(image(Key("idleb", p), ".jpg"))) +
            0.002);
    }

    // Ten workers at once, every page twice, while busy processes hold the processors.
    std::vector<LoadCommand> loaded;
    std::vector<size_t> pageOf;
    for (size_t n = 0; n < 10; ++n) {
        pageOf.push_back(n % std::size(kPages));
        loaded.push_back(command(kPages[pageOf.back()], Key("busy", n)));
    }
    std::vector<test::CaptureResult> results;
    {
        BusyProcessors busy;
        results = test::CaptureAll(folder.busyMachineSlotOptions(), loaded, 180);
    }
    for (size_t n = 0; n < loaded.size(); ++n) {
        const FixturePage& page = kPages[pageOf[n]];
        const QByteArray& key = loaded[n].urlKey;
        ASSERT_TRUE(results[n].complete) << page.name;
        // The budget leaves room for a slow machine: every page ends complete.
        EXPECT_EQ(results[n].values.resultCode, QByteArray("7")) << page.name;
        if (results[n].values.resultCode != "7")
            continue;
        const QImage screenshot = Picture(image(key, ".png"));
        const QImage thumbnail = Picture(image(key, ".jpg"));
        ASSERT_EQ(screenshot.size(), QSize(800, 600)) << page.name;
        ASSERT_EQ(thumbnail.size(), kThumbnailSize) << page.name;
        if (page.blank) {
            EXPECT_TRUE(IsUniformImage(screenshot)) << "a view that shows nothing stays complete";
            EXPECT_EQ(screenshot.pixelColor(400, 300), QColor(Qt::white));
            continue;
        }
        test::SaveScreenshot(screenshot, u"worker-busy-" + QString::fromLatin1(page.name) + u".png");
        test::SaveScreenshot(thumbnail, u"worker-busy-thumbnail-" + QString::fromLatin1(page.name) + u".png");
        EXPECT_FALSE(IsUniformImage(screenshot)) << page.name;
        EXPECT_FALSE(IsUniformImage(thumbnail)) << page.name;
        const QByteArray idleKey = Key("idlea", pageOf[n]);
        EXPECT_LE(DifferingShare(screenshot, Picture(image(idleKey, ".png"))), screenshotTolerance[pageOf[n]])
            << page.name;
        EXPECT_LE(DifferingShare(thumbnail, Picture(image(idleKey, ".jpg"))), thumbnailTolerance[pageOf[n]])
            << page.name;
    }
}

// A view that never gets a frame painted: the capture waits for it as long as its budget allows,
// then writes no image and reports that not every file was made. The images and the site icon of
// an earlier capture of the same URL are gone, so nothing of two captures mixes.
TEST_F(CaptureTrust, aViewThatNeverPaintsLeavesNoImageAndHasErrors) {
    const test::ScopedEnv holdFrames("LUMORA_WORKER_HOLD_FRAMES", "1");
    const test::ScopedEnv shortBudget("LUMORA_WORKER_JOB_SECONDS", "24");
    const QByteArray key = "neverpainted0000001";
    for (const char* earlier : {"Screenshot/%1.png", "Screenshot/%1.jpg", "Icon/%1.ico"}) {
        QFile file(data(key, earlier));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("from an earlier capture");
    }
    const test::CaptureResult result = test::Capture(folder, command(kPages[0], key));

    ASSERT_TRUE(result.complete);
    EXPECT_EQ(result.values.resultCode, QByteArray("6"));
    EXPECT_EQ(result.values.pageStatus, QByteArray("200"));
    EXPECT_EQ(result.values.title, QByteArray("Text"));
    for (const char* gone : {"Screenshot/%1.png", "Screenshot/%1.jpg", "Icon/%1.ico"})
        EXPECT_FALSE(QFile::exists(data(key, gone))) << gone;
    for (const char* made : {"Data/%1.htm", "Data/%1.txt", "Data/%1.dt"})
        EXPECT_TRUE(QFile::exists(data(key, made))) << made;
}

// A page kept transparent until a script shows it, captured with the page's scripts off: its view
// shows nothing, so the uniform screenshot stands and the capture is complete.
TEST_F(CaptureTrust, aPageHiddenUntilAScriptRunsIsCompleteWithItsBlankScreenshot) {
    test::LocalWebServer hidden;
    hidden.addPage("/hidden.html", "<html style=\"opacity:0\"><head><title>Hidden</title></head><body>"
                                   "<h1>Shown by a script</h1><p>Text under a transparent document</p>"
                                   "</body></html>");
    ASSERT_TRUE(hidden.start());
    const QByteArray key = "hiddenpage000000001";
    const test::CaptureResult result = test::Capture(
        folder, folder.command(hidden.url(QStringLiteral("/hidden.html")).toString().toUtf8(), key));
    ASSERT_TRUE(result.complete);
    EXPECT_EQ(result.values.resultCode, QByteArray("7"));
    const QImage screenshot = Picture(image(key, ".png"));
    EXPECT_TRUE(IsUniformImage(screenshot));
    EXPECT_EQ(screenshot.pixelColor(400, 300), QColor(Qt::white));
    EXPECT_TRUE(IsUniformImage(Picture(image(key, ".jpg"))));
}

// A site that refuses requests without a User-Agent: the status check and the icon download say
// who they are as the engine does, so the page is captured like any other.
TEST_F(CaptureTrust, theStatusCheckNamesItselfAsTheEngineDoes) {
    test::LocalWebServer picky;
    test::Reply page{200,
                     "<html><head><title>Picky</title></head><body><p>Only for browsers</p></body></html>"};
    page.needsUserAgent = true;
    picky.addReply("/page.html", page);
    QImage icon(16, 16, QImage::Format_RGB888);
    icon.fill(Qt::blue);
    QByteArray iconBytes;
    QBuffer buffer(&iconBytes);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "ICO");
    test::Reply iconReply{200, iconBytes, "image/x-icon"};
    iconReply.needsUserAgent = true;
    picky.addReply("/favicon.ico", iconReply);
    ASSERT_TRUE(picky.start());

    const QByteArray key = "pickysite0000000001";
    const test::CaptureResult result = test::Capture(
        folder, folder.command(picky.url(QStringLiteral("/page.html")).toString().toUtf8(), key));

    EXPECT_EQ(result.values.resultCode, QByteArray("7"));
    EXPECT_EQ(result.values.pageStatus, QByteArray("200"));
    EXPECT_EQ(result.values.title, QByteArray("Picky"));
    EXPECT_EQ(test::ReadAll(data(key, "Icon/%1.ico")), iconBytes);
    const std::vector<std::string> agents = picky.userAgents("/page.html");
    ASSERT_GE(agents.size(), 2u) << "the status check and the engine";
    for (const std::string& agent : agents)
        EXPECT_EQ(agent, agents.back()) << "every request names the engine";
    EXPECT_FALSE(agents.front().empty());
    for (const std::string& agent : picky.userAgents("/favicon.ico"))
        EXPECT_EQ(agent, agents.back());
}

// One second of a 440 Hz tone as a WAV file: 8 kHz, 8 bits, mono.
QByteArray Tone() {
    constexpr quint32 kRate = 8000;
    QByteArray samples;
    for (quint32 i = 0; i < kRate; ++i)
        samples.append(char(128 + ((i * 440 * 2 / kRate) % 2 ? 60 : -60)));
    const auto le32 = [](quint32 v) {
        return QByteArray(reinterpret_cast<const char*>(&v), 4);
    };
    const auto le16 = [](quint16 v) {
        return QByteArray(reinterpret_cast<const char*>(&v), 2);
    };
    return "RIFF" + le32(36 + quint32(samples.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
           le32(kRate) + le32(kRate) + le16(1) + le16(8) + "data" + le32(quint32(samples.size())) + samples;
}

// A page that starts playing sound when it loads: the hidden worker's page is muted (the browser
// tests show the page's state), and the page is captured like any other.
TEST_F(CaptureTrust, aPageThatPlaysSoundIsCapturedLikeAnyOther) {
    test::LocalWebServer sound;
    sound.addPage("/tone.wav", Tone(), "audio/wav");
    sound.addPage("/sound.html", "<html><head><title>Sound</title></head><body><h1>Listen</h1>"
                                 "<audio src=\"/tone.wav\" autoplay loop controls></audio></body></html>");
    ASSERT_TRUE(sound.start());
    const QByteArray key = "soundpage0000000001";
    const test::CaptureResult result = test::Capture(
        folder, folder.command(sound.url(QStringLiteral("/sound.html")).toString().toUtf8(), key));
    EXPECT_EQ(result.values.resultCode, QByteArray("7"));
    EXPECT_EQ(result.values.title, QByteArray("Sound"));
    EXPECT_GE(sound.requestCount("/tone.wav"), 1) << "the engine loaded the sound";
    EXPECT_FALSE(IsUniformImage(Picture(image(key, ".png"))));
}

} // namespace
} // namespace lumora
