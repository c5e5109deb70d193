// The encoders of the worker's images, side by side on screenshots the worker has taken: each PNG
// setting (Qt's writer at its default and at other qualities, the libdeflate encoder with each row
// filter and several levels) and each JPEG setting of the thumbnail (Qt's writer, quality 85,
// plain, with optimized Huffman tables, progressive), in milliseconds per image and bytes per
// image, medians of several passes. Every PNG is read back and must give the same pixels.
//
//   bench_captureencoders [FOLDER] [--images N] [--photo PICTURE]
//
// FOLDER holds the screenshots (*.png); by default the update benchmark's project. With --photo
// the screenshots are measured once more with the picture drawn over a 500x300 part of each, as on
// a page with a photograph.
#include "common/apppaths.h"
#include "common/imageresample.h"
#include "common/pngencoder.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace lumora;

struct Setting {
    QString name;
    std::function<QByteArray(const QImage&)> encode;
};

QByteArray QtEncode(const QImage& image, const char* format, int quality, bool optimized = false,
                    bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setOptimizedWrite(optimized);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// Median milliseconds per image and the mean size, over `passes` passes over all images.
void Measure(const Setting& setting, const std::vector<QImage>& images, int passes, bool checkPixels) {
    std::vector<double> times;
    qint64 bytes = 0;
    int differing = 0;
    for (int pass = 0; pass < passes; ++pass) {
        QElapsedTimer timer;
        timer.start();
        for (const QImage& image : images) {
            const QByteArray encoded = setting.encode(image);
            if (pass == 0) {
                bytes += encoded.size();
                if (checkPixels && QImage::fromData(encoded).convertToFormat(QImage::Format_RGB888) != image)
                    ++differing;
            }
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6 / double(images.size()));
    }
    std::sort(times.begin(), times.end());
    std::printf("  %-36s %8.2f ms %9.0f bytes%s\n", qPrintable(setting.name), times[times.size() / 2],
                double(bytes) / double(images.size()),
                differing ? qPrintable(QStringLiteral("  %1 images differ!").arg(differing)) : "");
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int count = 40;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--images"));
        at >= 0 && at + 1 < arguments.size()) {
        count = arguments.at(at + 1).toInt();
        arguments.remove(at, 2);
    }
    QImage photo;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--photo"));
        at >= 0 && at + 1 < arguments.size()) {
        photo = QImage(arguments.at(at + 1)).scaled(500, 300).convertToFormat(QImage::Format_RGB888);
        arguments.remove(at, 2);
    }
    const QString folder =
        arguments.isEmpty() ? AppPaths::Locate().projectsFolder() + QStringLiteral("/bench-update/Screenshot")
                            : arguments.front();
    std::vector<QImage> screenshots;
    std::vector<QImage> thumbnails;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        if (int(screenshots.size()) == count)
            break;
        const QImage image = QImage(folder + u'/' + name).convertToFormat(QImage::Format_RGB888);
        if (image.isNull())
            continue;
        screenshots.push_back(image);
        QImage thumbnail(250, 187, QImage::Format_RGB888);
        if (ReduceImage(image, thumbnail))
            thumbnails.push_back(thumbnail);
    }
    if (screenshots.empty()) {
        std::fprintf(stderr, "no screenshots in %s: run bench_update first\n", qPrintable(folder));
        return 1;
    }
    std::printf("Capture encoders: %zu screenshots of %dx%d from %s\n\n", screenshots.size(),
                screenshots.front().width(), screenshots.front().height(), qPrintable(folder));

    std::vector<Setting> png = {{QStringLiteral("Qt PNG, default (today)"), [](const QImage& i) {
                                     return QtEncode(i, "png", -1);
                                 }}};
    for (int quality : {0, 50, 90})
        png.push_back({QStringLiteral("Qt PNG, quality %1").arg(quality), [quality](const QImage& i) {
                           return QtEncode(i, "png", quality);
                       }});
    const std::pair<PngFilter, const char*> filters[] = {{PngFilter::None, "none"},
                                                         {PngFilter::Sub, "sub"},
                                                         {PngFilter::Up, "up"},
                                                         {PngFilter::Paeth, "paeth"},
                                                         {PngFilter::Adaptive, "adaptive"}};
    for (const auto& [filter, name] : filters) {
        for (int level : {1, 3, 6}) {
            png.push_back({QStringLiteral("libdeflate PNG, %1, level %2").arg(QLatin1String(name)).arg(level),
                           [filter, level](const QImage& i) {
                               return EncodePng(i, PngSettings{filter, level});
                           }});
        }
    }
    std::printf("  PNG, %dx%d:\n", screenshots.front().width(), screenshots.front().height());
    for (const Setting& setting : png)
        Measure(setting, screenshots, 5, true);
    if (!photo.isNull()) {
        std::vector<QImage> withPhoto = screenshots;
        for (QImage& image : withPhoto)
            QPainter(&image).drawImage(150, 250, photo);
        std::printf("\n  PNG, %dx%d with a photograph of 500x300:\n", screenshots.front().width(),
                    screenshots.front().height());
        for (const Setting& setting : png)
            Measure(setting, withPhoto, 5, true);
    }

    const std::vector<Setting> jpeg = {
        {QStringLiteral("Qt JPEG 85 (today)"),
         [](const QImage& i) {
             return QtEncode(i, "jpeg", 85);
         }},
        {QStringLiteral("Qt JPEG 85, optimized"),
         [](const QImage& i) {
             return QtEncode(i, "jpeg", 85, true);
         }},
        {QStringLiteral("Qt JPEG 85, progressive"),
         [](const QImage& i) {
             return QtEncode(i, "jpeg", 85, false, true);
         }},
    };
    std::printf("\n  JPEG, 250x187:\n");
    for (const Setting& setting : jpeg)
        Measure(setting, thumbnails, 20, false);
    return 0;
}
