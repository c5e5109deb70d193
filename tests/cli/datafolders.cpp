#include "tests/cli/datafolders.h"

#include "common/fixedtext.h"
#include "workbench/store/listfile.h"
#include "workbench/store/records.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace lumora::test {

void CopyDataFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(u".lock"))
            continue;
        const QString target = to + path.mid(from.size());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        ASSERT_TRUE(QFile::copy(path, target)) << path.toStdString();
    }
}

RecordList LoadRecords(const QString& path) {
    RecordList list;
    EXPECT_TRUE(LoadList(path, list)) << path.toStdString();
    return list;
}

QMap<QByteArray, QByteArray> ByKey(const RecordList& records) {
    QMap<QByteArray, QByteArray> map;
    for (const QByteArray& record : records)
        map.insert(TrimValue(ReadUrlField(record, UrlField::Key)), record);
    return map;
}

} // namespace lumora::test
