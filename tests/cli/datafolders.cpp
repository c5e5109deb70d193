/*
 * Copies data folders, reads and writes their list files, and compares the results of two updates.
 * A test can copy one folder, let lumora work on both, load each list, index it by key and hand
 * matching records to the comparison. Problems are reported as test failures, so the caller must
 * be inside a running test.
 */
#include "tests/cli/datafolders.h"

#include "common/fixedtext.h"
#include "common/secondscounter.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"
#include "workbench/store/savegate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace lumora::test {

// Neither path may end in a slash, as the part after `from` brings its own. Folders without files
// are not recreated.
void CopyDataFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(u".lock"))
            continue;
        const QString target = to + path.mid(from.size());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        // QFile::copy does not overwrite, so a target that exists already fails here.
        ASSERT_TRUE(QFile::copy(path, target)) << path.toStdString();
    }
}

void SaveRecords(const QString& path, const RecordList& list) {
    SecondsCounter counter;
    SaveGate gate(counter);
    QString error;
    ASSERT_TRUE(SaveList(path, list, gate, &error)) << error.toStdString();
}

RecordList LoadRecords(const QString& path) {
    RecordList list;
    // Not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(LoadList(path, list)) << path.toStdString();
    return list;
}

// Of several records with one key, the last stays.
QMap<QByteArray, QByteArray> ByKey(const RecordList& records) {
    QMap<QByteArray, QByteArray> map;
    for (const QByteArray& record : records)
        map.insert(TrimValue(ReadUrlField(record, UrlField::Key)), record);
    return map;
}

QByteArray Field(const QByteArray& record, UrlField field) {
    return TrimValue(ReadUrlField(record, field));
}

bool ExpectSameUpdate(const QByteArray& updated, const QString& folder, const QByteArray& expected,
                      const QString& expectedFolder) {
    EXPECT_EQ(Field(updated, UrlField::Url), Field(expected, UrlField::Url));
    EXPECT_EQ(ReadUrlFlag(updated, UrlFlag::OutcomeDigit), ReadUrlFlag(expected, UrlFlag::OutcomeDigit));
    EXPECT_EQ(Field(updated, UrlField::HttpStatus), Field(expected, UrlField::HttpStatus));
    EXPECT_EQ(Field(updated, UrlField::PageTitle), Field(expected, UrlField::PageTitle));
    // Two runs end at different times, so the value itself is not compared.
    EXPECT_FALSE(Field(updated, UrlField::Updated).isEmpty());
    // The key of `updated` serves both folders, so both records must share it.
    const QString screenshot = QStringLiteral("/Projects/00000000/Screenshot/%1.png")
                                   .arg(QLatin1String(Field(updated, UrlField::Key)));
    const bool shot = !QImage(folder + screenshot).isNull();
    EXPECT_EQ(shot, !QImage(expectedFolder + screenshot).isNull());
    return shot;
}

} // namespace lumora::test
