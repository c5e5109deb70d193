#include "tests/support/filesizelimit.h"
#include "tests/support/printbytes.h"
#include "tests/support/tempfolder.h"
#include "workbench/store/listcodec.h"
#include "workbench/store/listfile.h"
#include "workbench/store/listroom.h"
#include "workbench/store/savegate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace lumora {
namespace {

using test::FileSizeLimit;
using test::ReadAll;
using test::TempFolder;

// A clock that moves on by one second every time it is read.
class SteppingClock final : public SecondsClock {
public:
    qint64 seconds() const override {
        const qint64 now = next_++;
        if (onRead)
            onRead(reads_++);
        return now;
    }
    qint64 lastRead() const { return next_ - 1; }

    std::function<void(int)> onRead; // told the 0-based number of each read

private:
    mutable qint64 next_ = 100;
    mutable int reads_ = 0;
};

// Bytes that zlib cannot shrink, without line breaks, so they make records of a known size.
QByteArray NoiseRecord(qsizetype size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes) {
        c = static_cast<char>(random() % 256);
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return bytes;
}

// Inflates with Qt's own zlib wrapper, which wants the text size in front of the stream.
QByteArray InflateIndependently(const QByteArray& stream, quint32 textSize) {
    QByteArray sized(4, Qt::Uninitialized);
    qToBigEndian(textSize, sized.data());
    return qUncompress(sized + stream);
}

const RecordList kSentinel{"sentinel one", "sentinel two"};

// The text of a stream as zlib's own uncompress gives it; empty when it fails.
QByteArray ZlibUncompress(const QByteArray& stream, qsizetype textSize) {
    QByteArray text(textSize, Qt::Uninitialized);
    uLongf size = static_cast<uLongf>(textSize);
    if (uncompress(reinterpret_cast<Bytef*>(text.data()), &size,
                   reinterpret_cast<const Bytef*>(stream.constData()),
                   static_cast<uLong>(stream.size())) != Z_OK ||
        size != static_cast<uLongf>(textSize))
        return {};
    return text;
}

QByteArray ZlibCompress(const QByteArray& text, int level) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    QByteArray stream(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
                  reinterpret_cast<const Bytef*>(text.constData()), static_cast<uLong>(text.size()),
                  level) != Z_OK)
        return {};
    stream.truncate(static_cast<qsizetype>(size));
    return stream;
}

// All the text zlib inflates from the bytes before it stops, whether the stream ends or not.
QByteArray ZlibInflatePrefix(const QByteArray& bytes) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    QByteArray text;
    char chunk[65536];
    int result = Z_OK;
    do {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_SYNC_FLUSH);
        text.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
    } while (result == Z_OK);
    inflateEnd(&stream);
    return text;
}

// The records of the text whose CR LF is in it.
RecordList WholeRecordsOf(const QByteArray& text) {
    const qsizetype lastEnd = text.lastIndexOf("\r\n");
    return lastEnd < 0 ? RecordList() : SplitLines(text.left(lastEnd + 2));
}

struct SampleList {
    const char* name;
    RecordList list;
};

// Lists of the sizes projects have, with short records and with records padded as URL records are
// (their text is far more than a hundred times their stream).
std::vector<SampleList> SampleLists() {
    RecordList many;
    many.reserve(200'000);
    for (int i = 0; i < 200'000; ++i)
        many.append("http://site" + QByteArray::number(i % 977) + ".test/page/" + QByteArray::number(i));
    RecordList padded;
    for (int i = 0; i < 3'000; ++i)
        padded.append("0000 " + QByteArray(1'400, ' ') + "http://padded.test/" + QByteArray::number(i));
    return {{"empty", {}},
            {"one record", {"http://one.test/"}},
            {"one empty record", {""}},
            {"200,000 records", many},
            {"padded records", padded}};
}

TEST(ListText, SplitsAtEveryKindOfLineEnd) {
    const std::pair<QByteArray, RecordList> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\n", {"a", "b", "c"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\r\r", {"a", ""}},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(SplitLines(text), lines) << text.toStdString();
}

TEST(ListCodec, IsOneZlibStreamOfTheLinesWithCrLf) {
    const QByteArray japanese = QString(QChar(0x65E5)).toUtf8();
    const RecordList list{"first", japanese + " second", ""};
    QByteArray packed;
    ASSERT_TRUE(EncodeList(list, packed));
    ASSERT_GE(packed.size(), 2);
    EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x78);
    EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x9C);
    const QByteArray text = "first\r\n" + japanese + " second\r\n\r\n";
    EXPECT_EQ(InflateIndependently(packed, static_cast<quint32>(text.size())), text);

    RecordList decoded;
    ASSERT_TRUE(DecodeList(packed, decoded));
    EXPECT_EQ(decoded, list);
}

TEST(ListCodec, LineEndsAcrossInflatedPiecesCountOnce) {
    // Lists are cut into lines piece by piece (256 KiB at a time); lines of every length around
    // that size put CR LF, CR and LF pairs across the piece boundaries.
    for (qsizetype length : {262142, 262143, 262144, 524286, 524287}) {
        for (const char* ending : {"\r\n", "\r", "\n"}) {
            const QByteArray text = QByteArray(length, 'a') + ending + "b" + ending + "\r\n" + "c";
            // qCompress writes the length in 4 bytes, then a plain zlib stream.
            const QByteArray packed = qCompress(text, 6).mid(4);
            RecordList decoded;
            ASSERT_TRUE(DecodeList(packed, decoded));
            EXPECT_EQ(decoded, RecordList({QByteArray(length, 'a'), "b", "", "c"}))
                << "length " << length << ", ending " << QByteArray(ending).toHex().toStdString();
        }
    }
}

TEST(ListCodec, EmptyListIsZeroBytes) {
    QByteArray packed = "stale";
    ASSERT_TRUE(EncodeList({}, packed));
    EXPECT_TRUE(packed.isEmpty());
    RecordList list = kSentinel;
    EXPECT_TRUE(DecodeList({}, list));
    EXPECT_TRUE(list.isEmpty());
}

TEST(ListCodec, BytesAfterTheStreamEndAreIgnored) {
    QByteArray packed;
    ASSERT_TRUE(EncodeList({"one", "two"}, packed));
    RecordList list;
    EXPECT_TRUE(DecodeList(packed + "trailing bytes", list));
    EXPECT_EQ(list, RecordList({"one", "two"}));
}

// Every way a list file's bytes can be wrong: the list keeps what it had.
TEST(ListCodec, BadBytesLeaveTheListAsItWas) {
    QByteArray valid;
    ASSERT_TRUE(EncodeList({"http://example.org/", "http://example.net/"}, valid));
    QByteArray badChecksum = valid;
    badChecksum[badChecksum.size() - 1] = static_cast<char>(badChecksum.back() ^ 0xFF);
    QByteArray withDictionary = valid;
    withDictionary[1] = static_cast<char>(0xBB); // 0x78 0xBB: preset dictionary flag, header check valid
    const std::pair<const char*, QByteArray> cases[] = {
        {"text", "this is not compressed\r\n"},
        {"random", NoiseRecord(4096, 7)},
        {"one byte", valid.left(1)},
        {"header only", valid.left(2)},
        {"cut in half", valid.left(valid.size() / 2)},
        {"cut before checksum", valid.left(valid.size() - 4)},
        {"checksum wrong", badChecksum},
        {"needs a dictionary", withDictionary},
        {"zeros", QByteArray(100, '\0')},
    };
    for (const auto& [name, bytes] : cases) {
        RecordList list = kSentinel;
        EXPECT_FALSE(DecodeList(bytes, list)) << name;
        EXPECT_EQ(list, kSentinel) << name;
    }
}

// The files stay zlib streams both ways: zlib reads what the codec writes, and the codec reads what
// zlib writes at its default and its fastest level.
TEST(ListCodec, FilesAreReadByZlibAndZlibFilesAreRead) {
    for (const SampleList& sample : SampleLists()) {
        const QByteArray text = ListText(sample.list);
        QByteArray packed = "stale";
        ASSERT_TRUE(EncodeList(sample.list, packed)) << sample.name;
        if (sample.list.isEmpty())
            EXPECT_TRUE(packed.isEmpty()) << sample.name;
        else
            EXPECT_EQ(ZlibUncompress(packed, text.size()), text) << sample.name;

        for (const int level : {Z_DEFAULT_COMPRESSION, Z_BEST_SPEED}) {
            const QByteArray written = ZlibCompress(text, level);
            ASSERT_FALSE(written.isEmpty()) << sample.name;
            RecordList decoded = kSentinel;
            ASSERT_TRUE(DecodeList(written, decoded)) << sample.name << ", level " << level;
            EXPECT_EQ(decoded, sample.list) << sample.name << ", level " << level;
        }
    }
}

// A file cut short, whoever wrote it: the list keeps exactly the records zlib sees whole in it.
TEST(ListCodec, CutFilesKeepTheRecordsZlibSeesWhole) {
    for (const SampleList& sample : SampleLists()) {
        if (sample.list.isEmpty())
            continue;
        QByteArray ours;
        ASSERT_TRUE(EncodeList(sample.list, ours));
        const std::pair<const char*, QByteArray> writers[] = {
            {"codec", ours}, {"zlib", ZlibCompress(ListText(sample.list), Z_DEFAULT_COMPRESSION)}};
        for (const auto& [writer, packed] : writers) {
            for (const qsizetype keep : {packed.size() - 4, packed.size() / 2, qsizetype(3)}) {
                const QByteArray cut = packed.left(keep);
                const RecordList expected = WholeRecordsOf(ZlibInflatePrefix(cut));
                RecordList kept = kSentinel;
                EXPECT_EQ(DecodeListKeepingWholeRecords(cut, kept), ListDamage::Truncated)
                    << sample.name << " by " << writer << ", " << keep << " bytes";
                EXPECT_EQ(kept, expected) << sample.name << " by " << writer << ", " << keep << " bytes";
                RecordList unchanged = kSentinel;
                EXPECT_FALSE(DecodeList(cut, unchanged));
                EXPECT_EQ(unchanged, kSentinel);
            }
            // Cut only before the checksum, every record arrived.
            RecordList kept;
            DecodeListKeepingWholeRecords(packed.left(packed.size() - 4), kept);
            EXPECT_EQ(kept, sample.list) << sample.name << " by " << writer;
        }
    }
}

TEST(ListCodec, InflatingStopsAtTheTextLimit) {
    const RecordList big(100, QByteArray(1000, 'a')); // 100,200 bytes of text, a tiny stream
    QByteArray packed;
    ASSERT_TRUE(EncodeList(big, packed));
    RecordList list = kSentinel;
    EXPECT_FALSE(DecodeList(packed, list, 100'000));
    EXPECT_EQ(list, kSentinel);
    EXPECT_TRUE(DecodeList(packed, list, 100'200));
    EXPECT_EQ(list, big);
}

TEST(SaveGate, FreeGateIsTakenAtOnceAndHeldUntilReleased) {
    SteppingClock clock;
    SaveGate gate(clock);
    EXPECT_TRUE(gate.acquire());
    EXPECT_TRUE(gate.isHeld());
    gate.release();
    EXPECT_FALSE(gate.isHeld());
    {
        const SaveGateHold hold(gate);
        EXPECT_TRUE(hold.taken());
        EXPECT_TRUE(gate.isHeld());
    }
    EXPECT_FALSE(gate.isHeld());
}

TEST(SaveGate, HeldGateGivesUpOnceTheClockMovedFiveSeconds) {
    SteppingClock clock;
    SaveGate gate(clock);
    ASSERT_TRUE(gate.acquire());
    const qint64 before = clock.seconds();
    EXPECT_FALSE(gate.acquire());
    // The wait began at the read after `before` and ended at the first reading 5 seconds later.
    EXPECT_EQ(clock.lastRead() - (before + 1), SaveGate::kWaitSeconds);
    EXPECT_TRUE(gate.isHeld()); // a failed wait must not release someone else's hold
}

TEST(SaveGate, WaiterTakesTheGateWhenItIsReleased) {
    SteppingClock clock;
    SaveGate gate(clock);
    ASSERT_TRUE(gate.acquire());
    clock.onRead = [&gate](int read) {
        if (read == 2)
            gate.release(); // the holder finishes while the waiter polls
    };
    EXPECT_TRUE(gate.acquire());
    EXPECT_TRUE(gate.isHeld());
}

class ListFileTest : public ::testing::Test {
protected:
    SteppingClock clock;
    SaveGate gate{clock};
    TempFolder folder;
    QString path = folder.file(QStringLiteral("urls.dat"));
};

TEST_F(ListFileTest, SavedListLoadsAgain) {
    const RecordList list{"http://example.org/", "", QString(QChar(0x0416)).toUtf8() + " title",
                          QByteArray(1403, ' ') + "http://example.org/" + QByteArray(600, 'p')};
    ASSERT_TRUE(SaveList(path, list, gate));
    EXPECT_FALSE(gate.isHeld());
    RecordList loaded = kSentinel;
    ASSERT_TRUE(LoadList(path, loaded));
    EXPECT_EQ(loaded, list);

    // A later, shorter save replaces the whole file.
    ASSERT_TRUE(SaveList(path, {"one"}, gate));
    ASSERT_TRUE(LoadList(path, loaded));
    EXPECT_EQ(loaded, RecordList{"one"});
}

TEST_F(ListFileTest, EmptyListIsAZeroByteFile) {
    ASSERT_TRUE(SaveList(path, {"old"}, gate));
    ASSERT_TRUE(SaveList(path, {}, gate));
    EXPECT_EQ(QFileInfo(path).size(), 0);
    RecordList loaded = kSentinel;
    EXPECT_TRUE(LoadList(path, loaded));
    EXPECT_TRUE(loaded.isEmpty());
}

TEST_F(ListFileTest, BadFilesLeaveTheListAndTheFileAsTheyWere) {
    QByteArray valid;
    ASSERT_TRUE(EncodeList({"http://example.org/"}, valid));
    const std::pair<const char*, QByteArray> files[] = {
        {"garbage", "garbage\r\nmore garbage\r\n"},
        {"truncated", valid.left(valid.size() - 3)},
        {"random", NoiseRecord(100'000, 11)},
    };
    for (const auto& [name, bytes] : files) {
        folder.write(QStringLiteral("urls.dat"), bytes);
        RecordList list = kSentinel;
        EXPECT_FALSE(LoadList(path, list)) << name;
        EXPECT_EQ(list, kSentinel) << name;
        EXPECT_EQ(ReadAll(path), bytes) << name;
    }

    RecordList list = kSentinel;
    EXPECT_FALSE(LoadList(folder.file(QStringLiteral("missing.dat")), list));
    EXPECT_FALSE(LoadList(folder.path(), list)) << "a folder";
    EXPECT_EQ(list, kSentinel);
}

TEST_F(ListFileTest, FilesBeyondTheLimitsAreRefused) {
    const RecordList big(50, QByteArray(1000, 'a'));
    ASSERT_TRUE(SaveList(path, big, gate));
    const qint64 fileSize = QFileInfo(path).size();

    RecordList list = kSentinel;
    EXPECT_FALSE(LoadList(path, list, {fileSize - 1, 1 << 20})) << "file too large";
    EXPECT_FALSE(LoadList(path, list, {fileSize, 50'000})) << "text too large";
    EXPECT_EQ(list, kSentinel);
    EXPECT_TRUE(LoadList(path, list, {fileSize, 50 * 1002}));
    EXPECT_EQ(list, big);
}

// Whatever a load would refuse is never saved: the file on disk stays as it was.
TEST_F(ListFileTest, ListsBeyondTheLoadLimitsAreNeverSaved) {
    const RecordList old{"http://example.org/old"};
    ASSERT_TRUE(SaveList(path, old, gate));
    const QByteArray before = ReadAll(path);
    const RecordList three(3, QByteArray(98, 'a')); // 300 bytes of text with the line ends
    const std::pair<const char*, ListLimits> tooSmall[] = {
        {"text", {1 << 20, 299, 10}},
        {"records", {1 << 20, 1 << 20, 2}},
    };
    for (const auto& [name, limits] : tooSmall) {
        QString error;
        EXPECT_FALSE(SaveList(path, three, gate, &error, limits)) << name;
        EXPECT_TRUE(error.contains(ListLimitText(limits))) << error.toStdString();
        EXPECT_EQ(ReadAll(path), before) << name;
        EXPECT_FALSE(ListWithinLimits(three, limits)) << name;
    }
    const ListLimits exact{1 << 20, 300, 3};
    EXPECT_TRUE(ListWithinLimits(three, exact));
    ASSERT_TRUE(SaveList(path, three, gate, nullptr, exact));
    RecordList loaded;
    EXPECT_TRUE(LoadList(path, loaded, exact));
    EXPECT_EQ(loaded, three);
}

TEST(ListRoom, takesRecordsUntilTheLimitsAndNoFurther) {
    const RecordList list(2, QByteArray(8, 'x')); // 20 bytes of text
    ListRoom room(list, {1 << 20, 50, 4});
    EXPECT_EQ(room.recordsLeft(8), 2);
    EXPECT_EQ(room.recordsLeft(0), 2) << "two records left by count";
    EXPECT_FALSE(room.take(29)) << "31 bytes would make 51";
    EXPECT_TRUE(room.take(26));
    EXPECT_EQ(room.recordsLeft(0), 1) << "two bytes left: one empty record";
    EXPECT_FALSE(room.take(1));
    EXPECT_TRUE(room.take(0));
    EXPECT_FALSE(room.take(0));
    EXPECT_EQ(room.recordsLeft(0), 0);

    ListRoom one({}, {1 << 20, 1 << 20, 1});
    EXPECT_TRUE(one.take(5));
    EXPECT_FALSE(one.take(5)) << "one record is the most";
}

TEST_F(ListFileTest, SaveThatCannotTakeTheGateWritesNothing) {
    ASSERT_TRUE(SaveList(path, {"old"}, gate));
    const QByteArray before = ReadAll(path);
    ASSERT_TRUE(gate.acquire());
    EXPECT_FALSE(SaveList(path, {"new"}, gate));
    EXPECT_FALSE(SaveList(folder.file(QStringLiteral("other.dat")), {"new"}, gate));
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("other.dat"))));
    EXPECT_TRUE(gate.isHeld());
}

TEST_F(ListFileTest, SaveToAnUnwritablePlaceReportsFalse) {
    const QString notAFolder = folder.write(QStringLiteral("plain"), "a file");
    EXPECT_FALSE(SaveList(notAFolder + QStringLiteral("/urls.dat"), {"x"}, gate));
    EXPECT_EQ(ReadAll(notAFolder), QByteArray("a file"));

    const QString folderInTheWay = folder.file(QStringLiteral("taken"));
    ASSERT_TRUE(QDir().mkpath(folderInTheWay + QStringLiteral("/inside")));
    EXPECT_FALSE(SaveList(folderInTheWay, {"x"}, gate));
    EXPECT_TRUE(QFileInfo(folderInTheWay + QStringLiteral("/inside")).isDir());

    EXPECT_FALSE(gate.isHeld()) << "every failed save releases the gate";
    EXPECT_TRUE(SaveList(path, {"x"}, gate));
}

TEST_F(ListFileTest, FailedWriteLeavesThePreviousFileWhole) {
    const RecordList old{"http://example.org/old", NoiseRecord(2000, 1)};
    ASSERT_TRUE(SaveList(path, old, gate));
    const QByteArray before = ReadAll(path);

    const RecordList larger{NoiseRecord(64 * 1024, 2)};
    {
        const FileSizeLimit limit(8 * 1024);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(SaveList(path, larger, gate));
    }
    EXPECT_EQ(ReadAll(path), before);
    RecordList loaded;
    ASSERT_TRUE(LoadList(path, loaded));
    EXPECT_EQ(loaded, old);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("urls.dat")})
        << "no temporary file is left behind";
    EXPECT_FALSE(gate.isHeld());
}

TEST_F(ListFileTest, OpenListMakesAMissingFileEmpty) {
    RecordList list = kSentinel;
    EXPECT_EQ(OpenList(path, list, gate).outcome, ListOpening::Outcome::Created);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(QFileInfo(path).size(), 0);

    ASSERT_TRUE(SaveList(path, {"kept"}, gate));
    list = kSentinel;
    EXPECT_EQ(OpenList(path, list, gate).outcome, ListOpening::Outcome::Loaded);
    EXPECT_EQ(list, RecordList{"kept"});

    const QString unreachable = folder.write(QStringLiteral("plain"), "x") + QStringLiteral("/urls.dat");
    list = kSentinel;
    OpenList(unreachable, list, gate);
    EXPECT_TRUE(list.isEmpty());
}

// A damaged file is never saved over: it is renamed aside, the whole records a stream cut short
// holds are kept, and the file is whole again at once.
TEST_F(ListFileTest, OpenListKeepsADamagedFileAsideWithItsWholeRecords) {
    const RecordList three{"http://one.test/", "http://two.test/",
                           "http://three.test/" + QByteArray(3000, 'x')};
    QByteArray valid;
    ASSERT_TRUE(EncodeList(three, valid));
    // Ten million empty records from ten kilobytes: bounded by the record limit, not by memory.
    const QByteArray lineEnds = qCompress(QByteArray(10'000'000, '\n'), 9).mid(4);
    struct Case {
        const char* name;
        QByteArray bytes;
        RecordList recovered;
    };
    const Case cases[] = {
        {"garbage", "garbage\r\nmore garbage\r\n", {}},
        {"cut before the checksum", valid.left(valid.size() - 4), three},
        {"cut inside the last record",
         valid.left(valid.size() / 2),
         {"http://one.test/", "http://two.test/"}},
        {"cut in the header", valid.left(1), {}},
        {"only line ends", lineEnds, {}},
    };
    for (const Case& c : cases) {
        folder.write(QStringLiteral("urls.dat"), c.bytes);
        RecordList list = kSentinel;
        const ListOpening opening = OpenList(path, list, gate);
        EXPECT_EQ(opening.outcome, ListOpening::Outcome::Damaged) << c.name;
        EXPECT_FALSE(opening.reason.isEmpty()) << c.name;
        EXPECT_EQ(list, c.recovered) << c.name;
        EXPECT_EQ(opening.recovered, c.recovered.size()) << c.name;
        ASSERT_FALSE(opening.damagedCopy.isEmpty()) << c.name;
        EXPECT_TRUE(
            QFileInfo(opening.damagedCopy).fileName().startsWith(QStringLiteral("urls.dat.damaged-")));
        EXPECT_EQ(ReadAll(opening.damagedCopy), c.bytes) << c.name;
        RecordList again;
        ASSERT_TRUE(LoadList(path, again)) << c.name;
        EXPECT_EQ(again, c.recovered) << c.name;
        QFile::remove(opening.damagedCopy);
    }
    EXPECT_FALSE(gate.isHeld());
}

TEST_F(ListFileTest, DamagedCopiesNeverReplaceOneAnother) {
    const QDateTime when(QDate(2026, 12, 15), QTime(15, 4, 5));
    EXPECT_EQ(DamagedCopyPath(path, when), path + QStringLiteral(".damaged-20261215-150405"));
    folder.write(QStringLiteral("urls.dat.damaged-20261215-150405"), "first");
    EXPECT_EQ(DamagedCopyPath(path, when), path + QStringLiteral(".damaged-20261215-150405-2"));
}

// The first guess at a stream's text is many times the file's size. A machine that cannot give that
// much memory at once still opens the file, through the reader that needs only pieces. Run in a
// child process whose address space is capped just above what it uses.
TEST(ListCodec, AFirstGuessTheMachineCannotGiveStillOpensTheFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves far more address space than any cap allows";
#else
    std::mt19937 random(7);
    RecordList list;
    QByteArray text;
    while (text.size() < (8 << 20)) { // random text: the stream is about as large as its text
        QByteArray record(1000, Qt::Uninitialized);
        for (char& c : record)
            c = static_cast<char>('a' + random() % 26);
        text += record;
        list.append(record);
    }
    QByteArray packed;
    ASSERT_TRUE(EncodeList(list, packed));
    ASSERT_GT(packed.size(), 4 << 20) << "the first guess must exceed the cap below";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            _exit(3);
        const rlim_t used = statm.readAll().split(' ').value(0).toULongLong() * 4096;
        const rlim_t cap = used + (256u << 20); // room for the text, not for 128 times the stream
        const rlimit limit{cap, cap};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(3);
        RecordList read;
        const bool opened = DecodeList(packed, read);
        _exit(opened && read == list ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

} // namespace
} // namespace lumora
