// Searches a project of 10,000 URLs with 1 MB of saved text each, the texts in the page cache, and
// prints the time of each kind of search: a phrase the records hold (no text is read), one found
// early in every text, and one that is nowhere (every byte of every text is read), on one thread
// and on the search's own number of threads; then the phrase that is nowhere, not case sensitive,
// beside ripgrep's `rg -F -i -l` over the same files, one after the other in each round.
//   bench_search [url count] [text size in KiB] [rounds]

#include "workbench/search/urlsearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace lumora;

namespace {

// Text of words from a small vocabulary, as a page's visible text looks.
QByteArray BaseText(qsizetype size) {
    static const char* words[] = {"the",    "of",       "and",     "page",     "site",    "information",
                                  "about",  "news",     "contact", "products", "service", "home",
                                  "search", "more",     "world",   "data",     "time",    "people",
                                  "Über",   "страница", "garden",  "history",  "music",   "travel"};
    std::mt19937 random(42);
    QByteArray text;
    text.reserve(size + 32);
    while (text.size() < size) {
        text += words[random() % std::size(words)];
        text += (random() % 12 == 0) ? '\n' : ' ';
    }
    text.truncate(size);
    return text;
}

// The same test as FileContains over a read-only mapping instead of reads into a buffer, to
// compare the two ways of getting at the bytes.
bool MappedFileContains(const QString& fileName, const PhraseMatcher& matcher) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    const uchar* bytes = file.map(0, file.size());
    return bytes && matcher.find(QByteArrayView(reinterpret_cast<const char*>(bytes), file.size())) >= 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Seconds ripgrep takes to list the files that hold the phrase, in any case, as a fixed string;
// -1 when it cannot be run. `found` gets the number of files it names.
double RipgrepSeconds(const QString& phrase, const QString& folder, qsizetype& found) {
    QProcess rg;
    QElapsedTimer timer;
    timer.start();
    rg.start(QStringLiteral("rg"), {QStringLiteral("-F"), QStringLiteral("-i"), QStringLiteral("-l"),
                                    QStringLiteral("--"), phrase, folder});
    if (!rg.waitForFinished(600'000) || rg.exitStatus() != QProcess::NormalExit || rg.exitCode() > 1)
        return -1;
    const double seconds = timer.nsecsElapsed() / 1e9;
    found = rg.readAllStandardOutput().count('\n');
    return seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const qsizetype size = (argc > 2 ? std::atoll(argv[2]) : 1024) * 1024;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;

    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/Data"));
    const QByteArray base = BaseText(size);
    QList<SearchRow> rows;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        SearchRow row;
        row.url =
            "http://www.example" + QByteArray::number(i % 977) + ".test/section/" + QByteArray::number(i);
        row.title = "Page " + QByteArray::number(i) + " of a site about things";
        row.keywords = "keywords, more keywords";
        row.description = "A description of the page that is a little longer than its title.";
        row.textFile = dir.path() + QStringLiteral("/Data/%1.txt").arg(i);
        // Every text differs: the same words from another starting point, and its own first line.
        const qsizetype shift = (qsizetype(i) * 7919) % size;
        QByteArray text = "Text number " + QByteArray::number(i) + " lighthouse keeper\n";
        text += base.mid(shift) + base.left(shift);
        text.truncate(size);
        QFile file(row.textFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            std::printf("cannot write %s\n", qPrintable(row.textFile));
            return 1;
        }
        rows.append(row);
    }
    const double totalGiB = double(count) * double(size) / (1 << 30);
    std::printf("%d URLs with %.0f KiB of text each (%.2f GiB), written in %.1f s\n", count, size / 1024.0,
                totalGiB, timer.elapsed() / 1000.0);

    const struct {
        const char* name;
        const char* phrase;
        bool caseSensitive;
        bool readsAll;
    } cases[] = {
        {"in every record (no text read)", "section", false, false},
        {"early in every text", "Lighthouse Keeper", false, false},
        {"nowhere, case sensitive", "zebra crossing", true, true},
        {"nowhere, not case sensitive", "Zebra Crossing", false, true},
        {"nowhere, non-ASCII", "Страница Über Zebra", false, true},
    };
    // The matcher alone, over one text in memory, as often as there are texts.
    for (const auto& c : cases) {
        if (!c.readsAll)
            continue;
        const PhraseMatcher matcher(QString::fromUtf8(c.phrase), c.caseSensitive);
        timer.restart();
        qsizetype hits = 0;
        for (int i = 0; i < count; ++i)
            hits += matcher.find(base) >= 0 ? 1 : 0;
        const double s = timer.nsecsElapsed() / 1e9;
        std::printf("matcher alone, %-28s %7.3f s, %.2f GiB/s%s\n", c.name, s, totalGiB / s,
                    hits ? " (found?)" : "");
    }
    // The first pass brings every text into the page cache.
    FindMatchingRows(rows, PhraseMatcher(QStringLiteral("warm up the cache"), true), UrlSearch::Threads());
    for (const auto& c : cases) {
        for (int threads : {1, UrlSearch::Threads()}) {
            std::vector<double> seconds;
            qsizetype found = 0;
            for (int round = 0; round < rounds; ++round) {
                timer.restart();
                found = FindMatchingRows(rows, PhraseMatcher(QString::fromUtf8(c.phrase), c.caseSensitive),
                                         threads)
                            .size();
                seconds.push_back(timer.nsecsElapsed() / 1e9);
            }
            const double s = Median(seconds);
            std::printf("%-32s %d thread%s: %7.3f s, %lld found", c.name, threads, threads == 1 ? " " : "s",
                        s, static_cast<long long>(found));
            if (c.readsAll)
                std::printf(", %.2f GiB/s", totalGiB / s);
            std::printf("\n");
        }
    }
    // The search's own threads beside ripgrep, the phrase nowhere, in turns: one with a letter the
    // texts never hold, and one of common letters only, each of them a candidate to look at.
    for (const char* nowherePhrase : {"Zebra Crossing", "Garden Informations"}) {
        const QString phrase = QString::fromUtf8(nowherePhrase);
        std::vector<double> ours, theirs;
        qsizetype ourFound = 0;
        qsizetype theirFound = 0;
        for (int round = 0; round < rounds; ++round) {
            timer.restart();
            ourFound = FindMatchingRows(rows, PhraseMatcher(phrase, false), UrlSearch::Threads()).size();
            ours.push_back(timer.nsecsElapsed() / 1e9);
            theirs.push_back(RipgrepSeconds(phrase, dir.path() + QStringLiteral("/Data"), theirFound));
        }
        if (Median(theirs) <= 0) {
            std::printf("ripgrep (rg) could not be run\n");
            break;
        }
        const double ratio = Median(ours) / Median(theirs);
        std::printf("search %d texts for \"%s\", found nowhere, not case sensitive: %.3f s (%lld found); "
                    "anchor rg -F -i -l over the same files: %.3f s (%lld found); ratio %.2fx (goal: at most "
                    "1.00x): %s\n",
                    count, nowherePhrase, Median(ours), static_cast<long long>(ourFound), Median(theirs),
                    static_cast<long long>(theirFound), ratio, ratio <= 1.0 ? "met" : "not met");
    }
    // Reads into a buffer against a mapping, one thread, the phrase nowhere.
    const PhraseMatcher nowhere(QStringLiteral("Zebra Crossing"), false);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> readSeconds, mappedSeconds;
        for (int round = 0; round < rounds; ++round) {
            timer.restart();
            for (const SearchRow& row : rows)
                FileContains(row.textFile, nowhere);
            readSeconds.push_back(timer.nsecsElapsed() / 1e9);
            timer.restart();
            for (const SearchRow& row : rows)
                MappedFileContains(row.textFile, nowhere);
            mappedSeconds.push_back(timer.nsecsElapsed() / 1e9);
        }
        if (pass == 1)
            std::printf("texts read into a buffer %.3f s (%.2f GiB/s), mapped %.3f s (%.2f GiB/s): "
                        "mapped/read %.2f\n",
                        Median(readSeconds), totalGiB / Median(readSeconds), Median(mappedSeconds),
                        totalGiB / Median(mappedSeconds), Median(mappedSeconds) / Median(readSeconds));
    }
    return 0;
}
