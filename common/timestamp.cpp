#include "common/timestamp.h"

#include "common/fixedtext.h"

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

} // namespace lumora
