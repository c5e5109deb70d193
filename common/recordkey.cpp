#include "common/recordkey.h"

#include <algorithm>
#include <atomic>
#include <chrono>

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

namespace {

quint64 ClockDigits(const QDateTime& localTime) {
    return localTime.toString(QStringLiteral("yyyyMMddHHmmsszzz")).toULongLong();
}

QByteArray KeyOf(quint64 clockDigits, quint32 tickCount) {
    QByteArray key = ToBase36(clockDigits) + ToBase36(tickCount);
    if (key.size() >= kRecordKeyWidth + 1)
        return key.left(kRecordKeyWidth);
    return key + QByteArray(kRecordKeyWidth - key.size(), '0');
}

// The clock reading of the last key this process made, shared by every thread that makes keys.
std::atomic<quint64> lastKeyClock{0};

// The local time as YYYYMMDDhhmmsszzz, or one more than the last key's reading when the clock has
// not moved past it (two keys in one millisecond, or a clock set back): every key of this process
// has a later reading than the one before, without waiting for the clock.
quint64 NextKeyClock() {
    const quint64 now = ClockDigits(QDateTime::currentDateTime());
    quint64 last = lastKeyClock.load();
    quint64 next = 0;
    do {
        next = std::max(now, last + 1);
    } while (!lastKeyClock.compare_exchange_weak(last, next));
    return next;
}

quint32 TickCount() {
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<quint32>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

} // namespace

QByteArray MakeRecordKey(const QDateTime& localTime, quint32 tickCount) {
    return KeyOf(ClockDigits(localTime), tickCount);
}

QByteArray NewRecordKey() {
    return KeyOf(NextKeyClock(), TickCount());
}

QByteArray RecordKeySequence::next() {
    if (!started_) {
        timePart_ = ToBase36(NextKeyClock());
        tick_ = TickCount();
        started_ = true;
    }
    // A tick written with a fixed width cannot be read as another tick followed by the filling
    // zeros, so no two numbers give the same key. The sum wraps like the tick count itself.
    const QByteArray tick = ToBase36(quint32(tick_ + count_++)).rightJustified(7, '0');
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
