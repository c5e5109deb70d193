// Saves and opens the URL list with the list codec (libdeflate) at every level, beside zlib at its
// default level and beside the save before the pieces (the whole text, one call), and prints a table
// of level, time and file size; saves the list to disk against
// the goal of a second; then opens the urls.dat of a 100,000-URL project beside Python's bare
// zlib.decompress of the same file.
//   bench_listcodec [record count]

#include "bench/benchurls.h"
#include "bench/pythoninflate.h"
#include "common/secondscounter.h"
#include "workbench/store/listcodec.h"
#include "workbench/store/listfile.h"
#include "workbench/store/piecedeflate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <libdeflate.h>
#include <malloc.h>
#include <vector>
#include <zlib.h>

using namespace lumora;

namespace {

constexpr int kRuns = 3;
constexpr double kLargestSizeRatio = 1.25;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double TimeMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double MedianMs(const std::function<void()>& work) {
    std::vector<double> ms;
    for (int run = 0; run < kRuns; ++run)
        ms.push_back(TimeMs(work));
    return Median(ms);
}

double ProcStatusMiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// How far the resident size rises above where it stood while the work runs, in MiB.
double PeakRiseMiB(const std::function<void()>& work) {
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // the peak starts again from here
    clear.close();
    const double before = ProcStatusMiB("VmRSS:");
    work();
    return ProcStatusMiB("VmHWM:") - before;
}

// The list as zlib writes it at its default level: the text, then one stream.
QByteArray ZlibEncode(const RecordList& list) {
    const QByteArray text = ListText(list);
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(text.constData()), static_cast<uLong>(text.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

// The whole text made first, then one libdeflate call at the level.
bool WholeTextEncode(const RecordList& list, int level, QByteArray& packed) {
    const QByteArray text = ListText(list);
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    if (!compressor)
        return false;
    QByteArray out(qsizetype(libdeflate_zlib_compress_bound(compressor, size_t(text.size()))),
                   Qt::Uninitialized);
    const size_t size = libdeflate_zlib_compress(compressor, text.constData(), size_t(text.size()),
                                                 out.data(), size_t(out.size()));
    libdeflate_free_compressor(compressor);
    out.truncate(qsizetype(size));
    packed = out;
    return size > 0;
}

struct Codec {
    QString name;
    std::function<bool(QByteArray&)> encode;
    std::vector<double> ms;
    QByteArray packed;
    bool ok = true;
};

// Every codec once per round, the rounds one after another, so that a busy moment of the machine
// falls on all of them alike. A codec that takes more than twice the anchor's time in the first
// round cannot be the fastest and is measured once.
void SaveTable(const RecordList& list) {
    std::vector<Codec> codecs;
    codecs.push_back({QStringLiteral("zlib level 6"), [&list](QByteArray& packed) {
                          packed = ZlibEncode(list);
                          return !packed.isEmpty();
                      }});
    for (int level = 1; level <= 12; ++level)
        codecs.push_back(
            {QStringLiteral("libdeflate level %1").arg(level), [&list, level](QByteArray& packed) {
                 return EncodeList(list, packed, level);
             }});
    // The save as it was before the pieces: the whole text at once, compressed in one call.
    codecs.push_back({QStringLiteral("whole text, one call"), [&list](QByteArray& packed) {
                          return WholeTextEncode(list, kListCompressionLevel, packed);
                      }});
    // The codec's level on one thread, to show what the threads give.
    codecs.push_back(
        {QStringLiteral("level %1, 1 thread").arg(kListCompressionLevel), [&list](QByteArray& packed) {
             return EncodeList(list, packed, kListCompressionLevel, 1);
         }});
    for (int round = 0; round < kRuns; ++round) {
        for (Codec& codec : codecs) {
            if (round > 0 && codec.ms.front() > 2 * codecs.front().ms.front())
                continue;
            codec.ms.push_back(TimeMs([&codec] { codec.ok = codec.encode(codec.packed) && codec.ok; }));
        }
    }
    const Codec& anchor = codecs.front();
    const double anchorMs = Median(anchor.ms);
    std::printf("save of %lld records, %.1f MiB of text (text and stream, on %d threads unless said), median "
                "of up to %d rounds\n",
                static_cast<long long>(list.size()), double(ListText(list).size()) / 1048576.0,
                CompressionThreads(), kRuns);
    std::printf("%-22s %10s %12s %10s %10s\n", "codec", "ms", "bytes", "size/zlib", "zlib/time");
    int chosen = 0;
    double chosenMs = 0;
    for (size_t i = 0; i < codecs.size(); ++i) {
        const Codec& codec = codecs[i];
        const double ms = Median(codec.ms);
        const double sizeRatio = double(codec.packed.size()) / double(anchor.packed.size());
        RecordList back;
        const bool readable = codec.ok && DecodeList(codec.packed, back) && back == list;
        std::printf("%-22s %10.1f %12lld %10.3f %10.2f%s\n", qPrintable(codec.name), ms,
                    static_cast<long long>(codec.packed.size()), sizeRatio, anchorMs / ms,
                    readable ? "" : "  (does not read back)");
        const int level = int(i);
        if (level > 0 && level <= 12 && readable && sizeRatio <= kLargestSizeRatio &&
            (chosen == 0 || ms < chosenMs)) {
            chosen = level;
            chosenMs = ms;
        }
    }
    const double textMs = MedianMs([&list] { ListText(list).size(); });
    std::printf("the whole text made at once (no save does this any more): %.1f ms\n", textMs);
    std::printf("fastest level with files at most %.0f%% larger than zlib's: %d (the codec uses %d)\n",
                (kLargestSizeRatio - 1) * 100, chosen, kListCompressionLevel);
}

// The save the goal is about: the list compressed, written and synced to disk.
void SaveFigure(const RecordList& list) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("urls.dat"));
    SecondsCounter clock;
    SaveGate gate(clock);
    bool saved = true;
    const double ms = MedianMs([&] { saved = SaveList(path, list, gate) && saved; });
    constexpr double kGoalMs = 1000;
    std::printf("save the %lld-record list to disk (compress, write, sync): %.1f ms%s; anchor (goal): under "
                "%.0f ms; ratio %.2fx: %s\n",
                static_cast<long long>(list.size()), ms, saved ? "" : " (FAILED)", kGoalMs, ms / kGoalMs,
                saved && ms < kGoalMs ? "met" : "not met");
}

void OpenFigure(int count) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("urls.dat"));
    SecondsCounter clock;
    SaveGate gate(clock);
    if (!SaveList(path, BenchUrlRecords(count), gate)) {
        std::printf("could not write %s\n", qPrintable(path));
        return;
    }
    qsizetype records = 0;
    const double openMs = MedianMs([&] {
        RecordList list;
        OpenList(path, list, gate);
        records = list.size();
    });
    RecordList loaded;
    LoadList(path, loaded);
    const double saveMs = MedianMs([&] { SaveList(path, loaded, gate); });
    const double pythonMs = bench::PythonInflateMs(path, kRuns);
    std::printf(
        "open the urls.dat of a %d-URL project (%lld records): %.1f ms; anchor python3 zlib.decompress of "
        "the same file: %.1f ms; ratio %.2fx\n",
        count, static_cast<long long>(records), openMs, pythonMs, pythonMs > 0 ? openMs / pythonMs : 0.0);
    std::printf("save of the same list to disk (compress, write, sync): %.1f ms\n", saveMs);
    // The list's text is held once at most: the rise while saving is about one text (and the
    // stream), while opening one text beside the records that stay.
    const double textMiB = double(ListText(loaded).size()) / 1048576.0;
    const double saveRise = PeakRiseMiB([&] { SaveList(path, loaded, gate); });
    loaded = RecordList();
    RecordList opened;
    const double openRise = PeakRiseMiB([&] { OpenList(path, opened, gate); });
    malloc_trim(0);
    const double listMiB = ProcStatusMiB("VmRSS:");
    opened = RecordList();
    malloc_trim(0);
    const double recordsMiB = listMiB - ProcStatusMiB("VmRSS:");
    std::printf("memory, text %.1f MiB: save peak +%.1f MiB (%.2f texts); open peak +%.1f MiB, of which the "
                "records kept %.1f MiB (%.2f texts beside them)\n",
                textMiB, saveRise, saveRise / textMiB, openRise, recordsMiB,
                (openRise - recordsMiB) / textMiB);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 200'000;
    {
        const RecordList list = BenchUrlRecords(count);
        SaveTable(list);
        SaveFigure(list);
    }
    OpenFigure(100'000);
    return 0;
}
