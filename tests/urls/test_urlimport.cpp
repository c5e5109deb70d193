#include "common/fixedtext.h"
#include "common/recordkey.h"
#include "tests/support/tempfolder.h"
#include "workbench/store/records.h"
#include "workbench/urls/urlimport.h"

#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <pthread.h>

namespace lumora {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(UrlImport, makesOneRecordPerLinkInTheListsOrderOnItsOwnThread) {
    test::TempFolder folder;
    const QString path =
        folder.write(u"links.html"_s, "<a href=\"http://b.test/\">b</a> <a href='HTTP://A.test/'>a</a>"
                                      " http://a.test/ <a href=\"http://user:pw@c.test/\">c</a>");
    UrlImport import({true, u"user"_s, u"pw"_s}, "00000007", ListRoom({}));
    // Both spies are connected before the start, so that no signal can be missed. The wait ends as
    // soon as finished arrives; ten seconds is just the upper bound.
    QSignalSpy finished(&import, &UrlImport::finished);
    QSignalSpy progress(&import, &UrlImport::progressChanged);
    import.startFile(path);
    ASSERT_TRUE(finished.wait(10000));

    const ImportOutcome outcome = finished.at(0).at(0).value<ImportOutcome>();
    const RecordList& records = outcome.records;
    EXPECT_TRUE(outcome.readable);
    EXPECT_FALSE(outcome.tooLarge);
    QStringList urls;
    QSet<QByteArray> keys;
    for (const QByteArray& record : records) {
        urls.append(QString::fromUtf8(TrimValue(ReadUrlField(record, UrlField::Url))));
        const QByteArray key = ReadUrlField(record, UrlField::Key);
        EXPECT_TRUE(IsRecordKey(key)) << key.toStdString();
        keys.insert(key);
        EXPECT_EQ(ReadUrlField(record, UrlField::ProjectFolder), QByteArray("00000007"));
        EXPECT_EQ(ReadUrlField(record, UrlField::Flags), QByteArray("0000 000"));
    }
    // Sorted without regard to case, the first of two spellings kept, the credentials removed.
    EXPECT_EQ(urls, (QStringList{u"HTTP://A.test/"_s, u"http://b.test/"_s, u"http://c.test/"_s}));
    // Equal sizes mean that no two records share a key, because the set would have dropped a
    // repeated one.
    EXPECT_EQ(keys.size(), records.size());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toInt(), UrlImport::kProgressMaximum);
}

// A list long enough to be made by several threads: every record holds its own link, in the
// list's order, with a key of its own taken in that order, and the parts meet without a gap.
TEST(UrlImport, aLongListIsMadeInPartsThatKeepTheListsOrder) {
    test::TempFolder folder;
    QByteArray text;
    constexpr int kLinks = 30011; // not a multiple of any part count
    for (int i = kLinks - 1; i >= 0; --i)
        text += "http://long.test/" + QByteArray::number(i).rightJustified(6, '0') + "\n";
    UrlImport import({}, "00000003", ListRoom({}));
    QSignalSpy finished(&import, &UrlImport::finished);
    import.startFile(folder.write(u"long.txt"_s, text));
    ASSERT_TRUE(finished.wait(60000));
    const ImportOutcome outcome = finished.at(0).at(0).value<ImportOutcome>();
    ASSERT_EQ(outcome.records.size(), kLinks);
    QByteArray previousKey;
    for (int i = 0; i < kLinks; ++i) {
        const QByteArray& record = outcome.records[i];
        ASSERT_EQ(TrimValue(ReadUrlField(record, UrlField::Url)),
                  "http://long.test/" + QByteArray::number(i).rightJustified(6, '0'))
            << i;
        const QByteArray key = ReadUrlField(record, UrlField::Key);
        ASSERT_TRUE(IsRecordKey(key)) << i;
        ASSERT_NE(key, previousKey) << i;
        previousKey = key;
        ASSERT_EQ(ReadUrlField(record, UrlField::Created),
                  ReadUrlField(outcome.records[0], UrlField::Created));
    }
}

// Threads that cannot be started while the import runs: the import's own thread makes every part
// itself, and the records are the same as with threads.
TEST(UrlImport, aLongListIsMadeWholeWhenNoThreadCanBeStarted) {
    test::TempFolder folder;
    QByteArray text;
    constexpr int kLinks = 20011;
    for (int i = 0; i < kLinks; ++i)
        text += "http://nothread.test/" + QByteArray::number(i).rightJustified(6, '0') + "\n";
    const QString path = folder.write(u"long.txt"_s, text);
    UrlImport import({}, "00000003", ListRoom({}));
    QSignalSpy finished(&import, &UrlImport::finished);
    import.startFile(path);
    // From here on no thread gets its stack: every start fails.
    pthread_attr_t usual;
    ASSERT_EQ(pthread_getattr_default_np(&usual), 0);
    pthread_attr_t unstartable;
    pthread_attr_init(&unstartable);
    pthread_attr_setstacksize(&unstartable, std::size_t(1) << 45);
    ASSERT_EQ(pthread_setattr_default_np(&unstartable), 0);
    const auto restore = qScopeGuard([&] {
        pthread_setattr_default_np(&usual);
        pthread_attr_destroy(&usual);
        pthread_attr_destroy(&unstartable);
    });
    ASSERT_TRUE(finished.wait(60000));
    const ImportOutcome outcome = finished.at(0).at(0).value<ImportOutcome>();
    ASSERT_EQ(outcome.records.size(), kLinks);
    QSet<QByteArray> keys;
    for (int i = 0; i < kLinks; ++i) {
        const QByteArray& record = outcome.records[i];
        ASSERT_EQ(TrimValue(ReadUrlField(record, UrlField::Url)),
                  "http://nothread.test/" + QByteArray::number(i).rightJustified(6, '0'))
            << i;
        keys.insert(ReadUrlField(record, UrlField::Key));
    }
    EXPECT_EQ(keys.size(), kLinks);
}

TEST(UrlImport, aFileThatCannotBeReadFinishesWithNothing) {
    // Failure is reported through the same finished signal, so a caller waiting for it is not left
    // hanging. The readable flag tells this case from a file that simply has no links.
    UrlImport import({}, "00000001", ListRoom({}));
    QSignalSpy finished(&import, &UrlImport::finished);
    import.startFile(u"/nonexistent/links.txt"_s);
    ASSERT_TRUE(finished.wait(10000));
    const ImportOutcome outcome = finished.at(0).at(0).value<ImportOutcome>();
    EXPECT_TRUE(outcome.records.isEmpty());
    EXPECT_FALSE(outcome.readable);
}

// The list may take three more records of these addresses: four links are refused whole, before
// any record is made, and so is a file larger than a whole list may be.
TEST(UrlImport, refusesLinksBeyondTheRoomOfTheList) {
    ListLimits limits;
    const RecordList existing = {QByteArray(kUrlFixedLength + 10, ' ')};
    const qint64 perRecord = kUrlFixedLength + 16 + 2; // "http://a.test/k0" and CR LF
    limits.maxTextBytes = ListTextBytes(existing) + 3 * perRecord;
    const auto run = [&](const QString& text) {
        UrlImport import({}, "00000001", ListRoom(existing, limits));
        QSignalSpy finished(&import, &UrlImport::finished);
        import.startText(text);
        EXPECT_TRUE(finished.wait(10000));
        // After a timeout the spy is empty and has no first entry to read, so a default outcome is
        // returned and the checks that follow can still run.
        return finished.isEmpty() ? ImportOutcome() : finished.at(0).at(0).value<ImportOutcome>();
    };
    // The fourth line repeats the first with a capital K and folds into it. The three left fill
    // the room to the last byte, so the limit itself is still allowed.
    const ImportOutcome three =
        run(u"http://a.test/k0\nhttp://b.test/k1\nhttp://c.test/k2\nhttp://a.test/K0"_s);
    EXPECT_FALSE(three.tooLarge);
    EXPECT_EQ(three.records.size(), 3);
    const ImportOutcome four =
        run(u"http://a.test/k0\nhttp://b.test/k1\nhttp://c.test/k2\nhttp://d.test/k3"_s);
    EXPECT_TRUE(four.tooLarge);
    // The import does not keep the three that would have fitted.
    EXPECT_TRUE(four.records.isEmpty());

    test::TempFolder folder;
    // The file is one byte over this limit and contains no link, so the refusal can come just from
    // its size.
    limits.maxTextBytes = 100;
    UrlImport big({}, "00000001", ListRoom({}, limits));
    QSignalSpy finished(&big, &UrlImport::finished);
    big.startFile(folder.write(u"big.txt"_s, QByteArray(101, 'x')));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished.at(0).at(0).value<ImportOutcome>().tooLarge);
}

// Going away while the thread scans stops it; nothing arrives afterwards.
TEST(UrlImport, destroyedWhileRunningStopsAndSendsNothing) {
    // 200,000 distinct links keep the thread busy long enough for the object to be destroyed in
    // the middle of its work.
    QString text;
    for (int i = 0; i < 200000; ++i)
        text += u"http://h.test/" + QString::number(i) + u'\n';
    // Outlives the import, so a late signal would still find somewhere to be delivered and be
    // counted.
    QObject receiver;
    int calls = 0;
    {
        auto import = std::make_unique<UrlImport>(ProxyCredentials{}, "00000001", ListRoom({}));
        QObject::connect(import.get(), &UrlImport::finished, &receiver, [&calls] { ++calls; });
        import->startText(text);
    }
    // The receiver stays alive, so this signal does not come and the wait lasts its full 300 ms.
    // Meanwhile the event loop runs and would deliver anything still queued.
    QSignalSpy never(&receiver, &QObject::destroyed);
    never.wait(300);
    EXPECT_EQ(calls, 0);
}

TEST(RecordKeySequence, makesDistinctKeysWithoutWaitingForEach) {
    RecordKeySequence sequence;
    QSet<QByteArray> keys;
    // Far more keys than a clock gives distinct ticks for in so short a time, so keys built from
    // the time alone would repeat.
    for (int i = 0; i < 50000; ++i) {
        const QByteArray key = sequence.next();
        ASSERT_TRUE(IsRecordKey(key)) << key.toStdString();
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 50000);
    // A key made afterwards has a later time part.
    EXPECT_FALSE(keys.contains(NewRecordKey()));
    // A second sequence has to begin beyond what the first handed out, or two imports in a row
    // could give the same key to different records.
    RecordKeySequence later;
    EXPECT_FALSE(keys.contains(later.next()));
}

} // namespace
} // namespace lumora
