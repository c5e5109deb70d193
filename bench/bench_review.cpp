// Generates the three review pages of a project of 10,000 URLs, each with an outline file and
// most with an icon and a thumbnail, and prints how long building and writing them takes.
//   bench_review [url count]

#include "workbench/review/reviewpages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace lumora;

namespace {

// Words are picked by a fixed rule, so every run builds the same text. The step of 3 shares no
// factor with the 14 words, so none repeats within 14. i * 7 modulo 14 is 0 or 7, so only the
// parity of i shifts the start: Sentence(0, 4) takes entries 0, 3, 6, 9, "review of market
// daily.", and Sentence(1, 4) takes 7, 10, 13, 2, "city guide with the."
QByteArray Sentence(int i, int words) {
    static const char* vocabulary[] = {"review", "page", "the",   "of",    "archive", "news",  "market",
                                       "city",   "and",  "daily", "guide", "report",  "notes", "with"};
    QByteArray text;
    for (int w = 0; w < words; ++w) {
        if (w)
            text += ' ';
        text += vocabulary[(i * 7 + w * 3) % 14];
    }
    return text + '.';
}

// An outline of about 10 KB, as a capture of an ordinary news page leaves it.
QByteArray Outline(int i) {
    QByteArray text;
    for (int h = 0; h < 6; ++h)
        text += "Heading " + QByteArray::number(h) + " of page " + QByteArray::number(i) + "\r\n";
    // This line of two control bytes separates the sections: headings, paragraphs, links and
    // closing text, in that order.
    text += "\x01\x07\r\n";
    // Lengths cycle through 18 to 26 words, so neighbouring paragraphs differ in size.
    for (int p = 0; p < 20; ++p)
        text += Sentence(i + p, 18 + (i + p) % 9) + "\r\n";
    text += "\x01\x07\r\n";
    // The ids run on from page to page, 100 to 149 for page 2, so no two links share an address.
    for (int l = 0; l < 50; ++l)
        text += "\"https://www.example" + QByteArray::number(i % 97) + ".test/section/" +
                QByteArray::number(l) + "/article.html?id=" + QByteArray::number(i * 50 + l) + "\">" +
                Sentence(l, 4) + "<\r\n";
    text += "\x01\x07\r\n";
    for (int b = 0; b < 25; ++b)
        text += Sentence(i + b * 5, 20 + b % 13) + "\r\n";
    return text;
}

// Replaces an existing file; one that cannot be opened is skipped silently.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

double MiB(qint64 bytes) {
    return bytes / 1048576.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;

    QTemporaryDir dir;
    // A non-empty BENCH_KEEP leaves the folder on disk after the run, so that the pages can be
    // looked at.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("BENCH_KEEP"));
    const QString folder = dir.path();
    // QFile creates no folders, so these must exist before the first Write.
    for (const char* sub : {"Icon", "Screenshot", "Data"})
        QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
    ReviewInput input{QStringLiteral("Benchmark"), folder, {}};
    input.rows.reserve(count);
    qint64 outlineBytes = 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i).rightJustified(8, '0');
        const QString key = QString::fromLatin1("bench000000" + n);
        // The %1 stays open here and takes the subfolder's name below.
        const QString base = folder + QStringLiteral("/%1/") + key;
        const QByteArray outline = Outline(i);
        outlineBytes += outline.size();
        Write(base.arg(QStringLiteral("Data")) + QStringLiteral(".dt"), outline);
        if (i % 4 != 3) { // most URLs were captured with icon and thumbnail
            Write(base.arg(QStringLiteral("Icon")) + QStringLiteral(".ico"), "icon");
            Write(base.arg(QStringLiteral("Screenshot")) + QStringLiteral(".jpg"), "thumbnail");
        }
        input.rows.append(
            {key, QString::fromLatin1("Page " + QByteArray::number(i) + " of a site about " + Sentence(i, 6)),
             QStringLiteral("https://www.example%1.test/section/%2/index.html").arg(i % 977).arg(i)});
    }
    std::printf("URLs: %d, outline files %.1f MiB\n", count, MiB(outlineBytes));

    for (int pass = 1; pass <= 3; ++pass) {
        QElapsedTimer timer;
        timer.start();
        // Processor time is summed over the process's threads, so it can exceed the elapsed time
        // when they run in parallel.
        const std::clock_t cpu = std::clock();
        if (!GenerateReviews(input)) {
            std::printf("generation failed\n");
            return 1;
        }
        // Both clocks are read before the page sizes are looked up, which keeps that lookup out of
        // the figures.
        const qint64 ms = timer.elapsed();
        const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
        qint64 pageBytes = 0;
        for (const char* page : {"preview1.html", "preview2.html", "preview3.html"})
            pageBytes += QFileInfo(folder + QLatin1Char('/') + QLatin1String(page)).size();
        std::printf(
            "pass %d: all three pages built and written in %lld ms, %.0f ms of processor time (%.1f MiB "
            "of pages)\n",
            pass, static_cast<long long>(ms), cpuMs, MiB(pageBytes));
    }

    // Each page on its own, built in memory only.
    using Builder = QByteArray (*)(const ReviewInput&, const ReviewStep&);
    const std::pair<const char*, Builder> pages[] = {
        {"Simple", SimplePage}, {"Gallery", GalleryPage}, {"Gray Granite", GrayGranitePage}};
    for (const auto& [name, build] : pages) {
        QElapsedTimer timer;
        timer.start();
        // The finished page stays in memory, so no disk writing by this loop enters the time.
        const QByteArray page = build(input, {});
        std::printf("  %-12s built in %lld ms (%.1f MiB)\n", name, static_cast<long long>(timer.elapsed()),
                    MiB(page.size()));
    }
    return 0;
}
