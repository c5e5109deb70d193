#pragma once

#include "workbench/store/recordlist.h"
#include "workbench/store/records.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// The data folders the process tests of lumora compare: copied whole, and read back by record key.
namespace lumora::test {

// Copies every file under `from` to the same place under `to`, leaving out the lock files.
void CopyDataFolder(const QString& from, const QString& to);

// The records of a list file, which must open.
RecordList LoadRecords(const QString& path);

// Writes the records as a list file, which must save.
void SaveRecords(const QString& path, const RecordList& list);

// The records of a list by their keys.
QMap<QByteArray, QByteArray> ByKey(const RecordList& records);

// A field of a URL record, trimmed.
QByteArray Field(const QByteArray& record, UrlField field);

// Expects a URL record updated in one data folder (`updated`, under `folder`) to end as the same
// URL's record updated in another (`expected`, under `expectedFolder`): the same address, outcome,
// HTTP status and title, an update time, and a screenshot in both folders or in neither. Answers
// whether the first folder holds the screenshot.
bool ExpectSameUpdate(const QByteArray& updated, const QString& folder, const QByteArray& expected,
                      const QString& expectedFolder);

} // namespace lumora::test
