#include "common/recordkey.h"

#include <chrono>
#include <thread>

namespace lumora {

QByteArray ToBase36(quint64 n) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (n == 0)
        return QByteArrayLiteral("0");
    QByteArray out;
    while (n > 0) {
        out.prepend(kDigits[n % 36]);
        n /= 36;
    }
    return out;
}

QByteArray MakeRecordKey(const QDateTime& localTime, quint32 tickCount) {
    const quint64 clockDigits = localTime.toString(QStringLiteral("yyyyMMddHHmmsszzz")).toULongLong();
    QByteArray key = ToBase36(clockDigits) + ToBase36(tickCount);
    if (key.size() >= kRecordKeyWidth + 1)
        return key.left(kRecordKeyWidth);
    return key + QByteArray(kRecordKeyWidth - key.size(), '0');
}

QByteArray NewRecordKey() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count();
    return MakeRecordKey(QDateTime::currentDateTime(), static_cast<quint32>(ticks));
}

bool IsRecordKey(const QByteArray& text) {
    if (text.size() != kRecordKeyWidth)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

} // namespace lumora
