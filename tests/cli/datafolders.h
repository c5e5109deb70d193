#pragma once

#include "workbench/store/recordlist.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// The data folders the process tests of lumora compare: copied whole, and read back by record key.
namespace lumora::test {

// Copies every file under `from` to the same place under `to`, leaving out the lock files.
void CopyDataFolder(const QString& from, const QString& to);

// The records of a list file, which must open.
RecordList LoadRecords(const QString& path);

// The records of a list by their keys.
QMap<QByteArray, QByteArray> ByKey(const RecordList& records);

} // namespace lumora::test
