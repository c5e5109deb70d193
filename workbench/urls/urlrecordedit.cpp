#include "workbench/urls/urlrecordedit.h"

#include "common/fixedtext.h"
#include "common/recordkey.h"
#include "common/timestamp.h"
#include "workbench/store/records.h"

#include <QDateTime>
#include <QSet>
#include <QStringBuilder>

namespace lumora {

namespace {

QByteArray Spaces(qsizetype n) {
    return QByteArray(n, ' ');
}

// Every record of a long list lies in its own block, and reading one field of each costs a cache
// miss per record: the blocks a few records ahead are asked for early, so that a scan runs at the
// memory's pace, not at its latency's.
constexpr qsizetype kReadAhead = 16;

void ReadAhead(const UrlList& list, qsizetype i) {
    if (i + kReadAhead < list.size())
        __builtin_prefetch(list[i + kReadAhead].constData());
}

// The trimmed field of a record, read in place.
QByteArrayView TrimmedField(const QByteArray& record, UrlField field) {
    return TrimValue(UrlFieldView(record, field));
}

// A key to look up in a hash of keys, without copying it.
QByteArray Borrowed(QByteArrayView text) {
    return QByteArray::fromRawData(text.data(), text.size());
}

} // namespace

QByteArray BuildUrlRecord(const QByteArray& address, const QByteArray& key,
                          const QByteArray& projectFolderName, const QByteArray& timeStamp) {
    // Updated, Captured, Reserved7 to Reserved12, PageTitle, Keywords, PageDescription, HeaderInfo.
    static const QByteArray kNewRecordMiddle = Spaces(19) % Spaces(19) % QByteArray(100, '0') % Spaces(16) %
                                               Spaces(16) % Spaces(4) % Spaces(60) % Spaces(256) %
                                               Spaces(256) % Spaces(256) % Spaces(256) % Spaces(91);
    const QByteArrayView url = TrimValue(QByteArrayView(address));
    QByteArray record;
    // Counts 8 bytes of flags, the key, 8 bytes of folder name, the stamp, the 1349-byte middle
    // and the address, so the appends need not reallocate.
    record.reserve(8 + key.size() + 8 + timeStamp.size() + kNewRecordMiddle.size() + url.size());
    record += "0000 000";
    record += key;
    record += FitField(projectFolderName, 8);
    record += timeStamp;
    record += kNewRecordMiddle;
    // The address comes last because it is the one part without a fixed width; the offsets of the
    // fields before it do not depend on its length.
    record += url;
    return OneLine(std::move(record));
}

UrlRecordMaker::UrlRecordMaker(const QByteArray& projectFolderName) : folderName_(projectFolderName) {
}

QByteArray UrlRecordMaker::make(const QByteArray& address) {
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    // second_ starts at -1, so the first call makes a stamp; later calls within the same second
    // reuse it.
    if (second != second_) {
        second_ = second;
        stamp_ = NewTimeStamp();
    }
    return BuildUrlRecord(address, keys_.next(), folderName_, stamp_);
}

QByteArray AddUrlRecord(UrlList& list, const QByteArray& address, const QByteArray& projectFolderName) {
    const QByteArray key = NewRecordKey();
    list.append(BuildUrlRecord(address, key, projectFolderName, NewTimeStamp()));
    return key;
}

void ChangeUrlAddress(UrlList& list, qsizetype position, const QByteArray& address,
                      const QByteArray& timeStamp) {
    if (position < 0 || position >= list.size())
        return;
    // Padding to 8 bytes keeps the indexed writes below in range when the stored field is shorter.
    // UrlFlag positions count from 1, hence the - 1.
    QByteArray flags = PadRight(ReadUrlField(list[position], UrlField::Flags), 8);
    flags[static_cast<int>(UrlFlag::OutcomeDigit) - 1] = ' ';
    // The limit itself still counts as short: an address of 512 bytes gets '0', one of 513 gets
    // '1'.
    flags[static_cast<int>(UrlFlag::LongUrlMark) - 1] =
        TrimValue(address).size() > kUrlRowUrlWidth ? '1' : '0';
    WriteUrlField(list, position, flags, UrlField::Flags);
    WriteUrlField(list, position, timeStamp, UrlField::Created);
    for (UrlField cleared : {UrlField::Updated, UrlField::Captured, UrlField::Reserved8, UrlField::Reserved9,
                             UrlField::HttpStatus, UrlField::PageTitle, UrlField::Keywords,
                             UrlField::PageDescription, UrlField::HeaderInfo})
        WriteUrlField(list, position, {}, cleared);
    WriteUrlField(list, position, address, UrlField::Url);
}

bool HasUrl(const UrlList& list, const QByteArray& address) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        ReadAhead(list, i);
        if (TrimmedField(list[i], UrlField::Url) == address)
            return true;
    }
    return false;
}

QHash<QByteArray, QByteArray> TakeFirstRecordsWithKeys(UrlList& list, const QList<QByteArray>& keys,
                                                       QList<qsizetype>* takenAt) {
    QSet<QByteArray> wanted(keys.begin(), keys.end());
    QList<qsizetype> positions;
    const UrlList& records = list;
    const qsizetype count = records.size();
    for (qsizetype i = 0; i < count && !wanted.isEmpty(); ++i) {
        ReadAhead(records, i);
        if (wanted.remove(Borrowed(TrimmedField(records[i], UrlField::Key))))
            positions.append(i);
    }
    QHash<QByteArray, QByteArray> taken;
    if (takenAt)
        *takenAt = positions;
    if (positions.isEmpty())
        return taken;
    // The records move down over the taken ones, without touching their bytes. A list shared with
    // another holder (a save under way) is detached first: that holder keeps the list as it was.
    QByteArray* data = list.data();
    qsizetype out = positions.front();
    qsizetype next = 0;
    for (qsizetype in = positions.front(); in < count; ++in) {
        if (next < positions.size() && positions[next] == in) {
            taken.insert(TrimmedField(data[in], UrlField::Key).toByteArray(), std::move(data[in]));
            ++next;
        } else {
            data[out++] = std::move(data[in]);
        }
    }
    list.resize(out);
    return taken;
}

RecordList FirstRecordsWithKeys(const UrlList& list, const QList<QByteArray>& keys) {
    QHash<QByteArray, qsizetype> first;
    for (const QByteArray& key : keys)
        first.insert(key, -1);
    qsizetype unfound = first.size();
    for (qsizetype i = 0; i < list.size() && unfound > 0; ++i) {
        ReadAhead(list, i);
        const auto slot = first.find(Borrowed(TrimmedField(list[i], UrlField::Key)));
        if (slot != first.end() && *slot < 0) {
            *slot = i;
            --unfound;
        }
    }
    RecordList records;
    for (const QByteArray& key : keys) {
        const qsizetype position = first.value(key, -1);
        if (position >= 0)
            records.append(list[position]);
    }
    return records;
}

qsizetype FindUrlRecord(const UrlList& list, const QByteArray& key) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        ReadAhead(list, i);
        if (TrimmedField(list[i], UrlField::Key) == key)
            return i;
    }
    return -1;
}

} // namespace lumora
