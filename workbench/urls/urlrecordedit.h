#pragma once

#include "common/recordkey.h"
#include "workbench/store/recordlist.h"

#include <QByteArray>
#include <QHash>

// Making and changing URL records in the open project's list. Nothing here saves: the caller
// writes the fields it changes and then saves the list.
namespace lumora {

// Appends a new record for the address (trimmed; line breaks become spaces) to the list and
// returns its new key. It checks nothing: an empty or repeated address is added as it is.
QByteArray AddUrlRecord(UrlList& list, const QByteArray& address, const QByteArray& projectFolderName);

// The line AddUrlRecord appends, with the key and creation time given.
QByteArray BuildUrlRecord(const QByteArray& address, const QByteArray& key,
                          const QByteArray& projectFolderName, const QByteArray& timeStamp);

// Makes the records of many new addresses at once, as AddUrlRecord makes one: keys from one
// RecordKeySequence, the time stamp read again only when the clock's second has changed.
class UrlRecordMaker {
public:
    explicit UrlRecordMaker(const QByteArray& projectFolderName);
    QByteArray make(const QByteArray& address);

private:
    QByteArray folderName_;
    RecordKeySequence keys_;
    qint64 second_ = -1;
    QByteArray stamp_;
};

// Gives the record at position a new address, as an edit does: created now, everything learned
// from the last update cleared, the long-address mark set when the address is above 512 bytes.
// Key, project folder and the reserved fields stay.
void ChangeUrlAddress(UrlList& list, qsizetype position, const QByteArray& address,
                      const QByteArray& timeStamp);

// True when a record of the list holds exactly this (trimmed) address.
bool HasUrl(const UrlList& list, const QByteArray& address);

// Removes, for every key, the first record that holds it, in one pass over the list, and returns
// the removed records by key. Keys that no record holds are left out of the result. `takenAt`, when
// given, receives the positions the removed records had, in ascending order.
QHash<QByteArray, QByteArray> TakeFirstRecordsWithKeys(UrlList& list, const QList<QByteArray>& keys,
                                                       QList<qsizetype>* takenAt = nullptr);

// For every key in turn, the first record that holds it; keys that no record holds are skipped.
// One pass over the list.
RecordList FirstRecordsWithKeys(const UrlList& list, const QList<QByteArray>& keys);

// The position of the first record with this key, or -1.
qsizetype FindUrlRecord(const UrlList& list, const QByteArray& key);

} // namespace lumora
