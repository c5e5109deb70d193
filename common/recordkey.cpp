/*
 * Builds fixed-width keys from a base-36 time part followed by a base-36 tick part, and checks
 * text for that form. NewRecordKey() reads both clocks for each key, while RecordKeySequence reads
 * them on its first next() and from then on only counts upwards.
 */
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
        // The lowest digit comes first, hence prepend: 71 gives "z" (35), then "1", so "1z".
        out.prepend(kDigits[n % 36]);
        n /= 36;
    }
    return out;
}

QByteArray MakeRecordKey(const QDateTime& localTime, quint32 tickCount) {
    // Seventeen decimal digits fit in 64 bits and, for years 1000 to 9999, make 11 base-36 digits.
    const quint64 clockDigits = localTime.toString(QStringLiteral("yyyyMMddHHmmsszzz")).toULongLong();
    QByteArray key = ToBase36(clockDigits) + ToBase36(tickCount);
    if (key.size() >= kRecordKeyWidth + 1)
        return key.left(kRecordKeyWidth);
    // The filling is ambiguous for short ticks: 1 and 36 ("1" and "10") end in the same key.
    return key + QByteArray(kRecordKeyWidth - key.size(), '0');
}

namespace {

quint32 TickCount() {
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<quint32>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

} // namespace

QByteArray NewRecordKey() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return MakeRecordKey(QDateTime::currentDateTime(), TickCount());
}

QByteArray RecordKeySequence::next() {
    if (!started_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        timePart_ = ToBase36(
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")).toULongLong());
        tick_ = TickCount();
        started_ = true;
    }
    // A tick written with a fixed width cannot be read as another tick followed by the filling
    // zeros, so no two numbers give the same key. The sum wraps like the tick count itself.
    const QByteArray tick = ToBase36(quint32(tick_ + count_++)).rightJustified(7, '0');
    // Eleven time digits and seven tick digits make 18, so one "0" is filled in and no tick digit
    // is cut.
    const QByteArray key = timePart_ + tick;
    if (key.size() > kRecordKeyWidth)
        return key.left(kRecordKeyWidth);
    return key + QByteArray(kRecordKeyWidth - key.size(), '0');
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
