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

} // namespace

QByteArray BuildUrlRecord(const QByteArray& address, const QByteArray& key,
                          const QByteArray& projectFolderName, const QByteArray& timeStamp) {
    // Updated, Captured, Reserved7 to Reserved12, PageTitle, Keywords, PageDescription, HeaderInfo.
    static const QByteArray kNewRecordMiddle = Spaces(19) % Spaces(19) % QByteArray(100, '0') % Spaces(16) %
                                               Spaces(16) % Spaces(4) % Spaces(60) % Spaces(256) %
                                               Spaces(256) % Spaces(256) % Spaces(256) % Spaces(91);
    const QByteArrayView url = TrimValue(QByteArrayView(address));
    QByteArray record;
    record.reserve(8 + key.size() + 8 + timeStamp.size() + kNewRecordMiddle.size() + url.size());
    record += "0000 000";
    record += key;
    record += FitField(projectFolderName, 8);
    record += timeStamp;
    record += kNewRecordMiddle;
    record += url;
    return OneLine(std::move(record));
}

UrlRecordMaker::UrlRecordMaker(const QByteArray& projectFolderName) : folderName_(projectFolderName) {
}

QByteArray UrlRecordMaker::make(const QByteArray& address) {
    const qint64 second = QDateTime::currentSecsSinceEpoch();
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
    QByteArray flags = PadRight(ReadUrlField(list[position], UrlField::Flags), 8);
    flags[static_cast<int>(UrlFlag::OutcomeDigit) - 1] = ' ';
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
    for (const QByteArray& record : list) {
        if (TrimValue(UrlFieldView(record, UrlField::Url)) == address)
            return true;
    }
    return false;
}

QHash<QByteArray, QByteArray> TakeFirstRecordsWithKeys(UrlList& list, const QList<QByteArray>& keys,
                                                       QList<qsizetype>* takenAt) {
    QSet<QByteArray> wanted(keys.begin(), keys.end());
    QHash<QByteArray, QByteArray> taken;
    UrlList kept;
    kept.reserve(list.size());
    if (takenAt)
        takenAt->clear();
    for (qsizetype i = 0; i < list.size(); ++i) {
        QByteArray& record = list[i];
        const QByteArray key = TrimValue(ReadUrlField(record, UrlField::Key));
        if (wanted.remove(key)) {
            taken.insert(key, std::move(record));
            if (takenAt)
                takenAt->append(i);
        } else {
            kept.append(std::move(record));
        }
    }
    list = std::move(kept);
    return taken;
}

RecordList FirstRecordsWithKeys(const UrlList& list, const QList<QByteArray>& keys) {
    QHash<QByteArray, qsizetype> first;
    for (const QByteArray& key : keys)
        first.insert(key, -1);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto slot = first.find(TrimValue(ReadUrlField(list[i], UrlField::Key)));
        if (slot != first.end() && *slot < 0)
            *slot = i;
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
        if (TrimValue(ReadUrlField(list[i], UrlField::Key)) == key)
            return i;
    }
    return -1;
}

} // namespace lumora
