// Saves a page screenshot of 1024 x 8,000 pixels in each of the five file types and prints the
// time (median of the rounds, and the spread), the file size and, for the lossy types, the peak
// signal-to-noise ratio of the file read back against the screenshot. Then the GIF palette's
// settings side by side, in memory: libimagequant's speed and the dithering, time and quality.
//   bench_imageexport [rounds]

#include "workbench/images/gifencoder.h"
#include "workbench/images/imagedifference.h"
#include "workbench/images/imagewriter.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace lumora;

namespace {

// The height should stay a multiple of 800, the height of one drawn section: 8,000 gives ten. The
// x positions below are fixed for a width of 1,024, so a wider page would only gain white at the
// right.
constexpr QSize kScreenshot(1024, 8000);

// A long page as the worker captures it: a header bar, columns of text, coloured boxes, photos
// (smooth colour with grain) and thin rules.
QImage PageScreenshot() {
    QImage page(kScreenshot, QImage::Format_RGB888);
    page.fill(Qt::white);
    QPainter p(&page);
    // A fixed seed gives the same grain in every run, so file sizes and PSNR can be compared
    // between runs.
    QRandomGenerator random(1234);
    QFont font = p.font();
    font.setPixelSize(14);
    p.setFont(font);
    // Section tops run 0, 800, ... 7200. Everything drawn stays inside its own 800 rows: the last
    // list item has its baseline at top + 556 + 9 * 24 = top + 772.
    for (int top = 0; top < kScreenshot.height(); top += 800) {
        p.fillRect(0, top, 1024, 64, QColor(0x1d, 0x4f, 0x9c));
        p.setPen(Qt::white);
        p.drawText(24, top + 40, QStringLiteral("Varnel daily - section %1").arg(top / 800 + 1));
        // A photo: a gradient with grain.
        QImage photo(420, 280, QImage::Format_RGB888);
        QPainter pp(&photo);
        QLinearGradient g(0, 0, 420, 280);
        // The hue turns by 41 degrees per section, and the remainder keeps it in the 0 to 359 that
        // fromHsv accepts: the tenth section starts at 369 % 360 = 9 and ends at 489 % 360 = 129.
        g.setColorAt(0, QColor::fromHsv((top / 800 * 41) % 360, 160, 220));
        g.setColorAt(1, QColor::fromHsv((top / 800 * 41 + 120) % 360, 200, 90));
        pp.fillRect(photo.rect(), g);
        // The painter has to let go of the photo before scanLine hands out its pixels for writing.
        pp.end();
        // Grain of -8 to +8 is added to each colour byte, three per pixel. Without the clamp, a
        // byte of 3 with -5 would wrap round to 254 and show as a bright speck.
        for (int y = 0; y < photo.height(); ++y) {
            uchar* row = photo.scanLine(y);
            for (int x = 0; x < photo.width() * 3; ++x)
                row[x] = static_cast<uchar>(std::clamp(int(row[x]) + int(random.bounded(17)) - 8, 0, 255));
        }
        p.drawImage(24, top + 96, photo);
        p.setPen(QColor(0x33, 0x33, 0x33));
        for (int line = 0; line < 30; ++line)
            p.drawText(470, top + 110 + line * 20,
                       QStringLiteral("Lorem ipsum dolor sit amet, consectetur %1").arg(line));
        p.fillRect(24, top + 400, 420, 120, QColor(0xf6, 0xcd, 0x5b));
        p.setPen(QColor(0xcc, 0xcc, 0xcc));
        for (int rule = 0; rule < 10; ++rule)
            p.drawLine(24, top + 540 + rule * 24, 1000, top + 540 + rule * 24);
        p.setPen(Qt::black);
        for (int line = 0; line < 10; ++line)
            p.drawText(24, top + 556 + line * 24,
                       QStringLiteral("Item %1 of the list, with a link").arg(line));
    }
    return page;
}

struct Timing {
    qint64 median = 0;
    qint64 low = 0;
    qint64 high = 0;
};

// Works on its own sorted copy and needs at least one value. With an even count it takes the upper
// of the two middle values: 5, 7, 9, 20 gives a median of 9, low 5, high 20.
Timing Summarise(std::vector<qint64> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

QImage ReadBack(const QString& path, ImageFileType type) {
    // EMF is not read back; its null image becomes a dash in the PSNR column. A file that fails to
    // read ends up the same way, as converting a null image leaves it null.
    if (type == ImageFileType::Emf)
        return {};
    QImageReader reader(path);
    // Zero lifts the reader's memory limit, so a larger kScreenshot cannot be refused here.
    reader.setAllocationLimit(0);
    return reader.read().convertToFormat(QImage::Format_RGB888);
}

} // namespace

int main(int argc, char** argv) {
    // Has to exist before PageScreenshot, which draws text and so needs the application's fonts.
    QGuiApplication app(argc, argv);
    // At least one round, even for 0 or text that is no number, because Summarise reads the first
    // and last time.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QImage screenshot = PageScreenshot();
    QTemporaryDir folder;

    std::printf("Saving a %d x %d screenshot (%d rounds; median, min-max)\n", kScreenshot.width(),
                kScreenshot.height(), rounds);
    std::printf("%-5s %10s %16s %12s %10s\n", "type", "ms", "spread ms", "bytes", "PSNR dB");
    const struct {
        ImageFileType type;
        // Serves as both the row label and the file's suffix.
        const char* name;
    } types[] = {{ImageFileType::Bmp, "bmp"},
                 {ImageFileType::Emf, "emf"},
                 {ImageFileType::Gif, "gif"},
                 {ImageFileType::Jpeg, "jpg"},
                 {ImageFileType::Png, "png"}};
    // Indexed like types: times[t] holds one entry per round for types[t].
    std::vector<std::vector<qint64>> times(std::size(types));
    // The types take turns in every round, so that a busy moment of the machine hits them alike.
    for (int round = 0; round < rounds; ++round) {
        for (size_t t = 0; t < std::size(types); ++t) {
            const QString path = folder.filePath(QStringLiteral("page.") + QLatin1String(types[t].name));
            QElapsedTimer timer;
            // The measured time covers encoding and writing the file. Each round overwrites the
            // same path, so the size and PSNR below come from the last round's file.
            timer.start();
            QString error;
            if (!WriteImageFile(screenshot, path, types[t].type, &error)) {
                std::printf("%s failed: %s\n", types[t].name, qPrintable(error));
                return 1;
            }
            times[t].push_back(timer.elapsed());
        }
    }
    for (size_t t = 0; t < std::size(types); ++t) {
        const QString path = folder.filePath(QStringLiteral("page.") + QLatin1String(types[t].name));
        const Timing timing = Summarise(times[t]);
        const QImage back = ReadBack(path, types[t].type);
        // Identical pixels give an infinite ratio, printed as "exact"; the 0 for a null image is
        // never printed.
        const double psnr = back.isNull() ? 0 : PeakSignalToNoise(screenshot, back);
        std::printf("%-5s %10lld %8lld-%-7lld %12lld %10s\n", types[t].name, timing.median, timing.low,
                    timing.high, QFileInfo(path).size(),
                    back.isNull() ? "-"
                                  : (std::isinf(psnr) ? "exact" : qPrintable(QString::number(psnr, 'f', 2))));
    }

    std::printf("\nGIF palette settings, encoded in memory (%d rounds)\n", rounds);
    std::printf("%-6s %-9s %10s %12s %10s\n", "speed", "dither", "ms", "bytes", "PSNR dB");
    // Each entry is speed, then dithering. Speeds 4 and 10 appear with and without dithering, so
    // either setting can be compared with the other held still.
    const GifSettings variants[] = {{1, 1.0f}, {4, 1.0f}, {10, 1.0f}, {4, 0.0f}, {10, 0.0f}};
    for (const GifSettings& settings : variants) {
        std::vector<qint64> ms;
        QByteArray bytes;
        for (int round = 0; round < rounds; ++round) {
            // Emptied every round, so that after the loop the bytes hold only the last round's
            // GIF, which is measured for size and quality.
            bytes.clear();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QElapsedTimer timer;
            timer.start();
            QString error;
            EncodeGif(screenshot, buffer, &error, settings);
            ms.push_back(timer.elapsed());
        }
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        // The format is named because a buffer has no file suffix to tell it by.
        QImageReader reader(&in, "gif");
        reader.setAllocationLimit(0);
        const QImage back = reader.read().convertToFormat(QImage::Format_RGB888);
        std::printf("%-6d %-9.1f %10lld %12lld %10.2f\n", settings.speed, double(settings.dithering),
                    Summarise(ms).median, qint64(bytes.size()), PeakSignalToNoise(screenshot, back));
    }
    return 0;
}
