#include "common/timestamp.h"

#include "common/fixedtext.h"

#include <cstdlib>

namespace lumora {

QByteArray FormatTimeStamp(const QDateTime& localTime) {
    return localTime.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")).toLatin1();
}

QByteArray NewTimeStamp() {
    return FormatTimeStamp(QDateTime::currentDateTime());
}

QByteArray TimeStampSortKey(const QByteArray& stamp) {
    // Characters 7-10, 1-2, 4-5 and 12-19 of the stamp; a short stamp yields what it holds,
    // filled with spaces so that every key has the same width.
    const QByteArray key = stamp.mid(6, 4) + stamp.mid(0, 2) + stamp.mid(3, 2) + stamp.mid(11, 8);
    return PadRight(key, 16);
}

QString IsoTime(const QDateTime& time) {
    if (!time.isValid())
        return {};
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(u"yyyy-MM-ddTHH:mm:ss") + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString IsoTimeOfStamp(const QByteArray& stamp) {
    return IsoTime(QDateTime::fromString(QString::fromLatin1(stamp.trimmed()), u"MM/dd/yyyy HH:mm:ss"));
}

} // namespace lumora
