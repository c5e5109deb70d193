#pragma once

#include <QByteArray>
#include <QDateTime>

// Record keys name every project and URL for its whole life: 19 characters of 0-9 and a-z, made
// from the clock.
namespace lumora {

inline constexpr qsizetype kRecordKeyWidth = 19;

// Joins the base-36 local time (YYYYMMDDhhmmsszzz read as a number) and the base-36 millisecond
// tick count, then cuts or fills with "0" to 19 characters.
QByteArray MakeRecordKey(const QDateTime& localTime, quint32 tickCount);

// Waits 50 ms, so that two keys made one after the other never share their time part, then makes
// a key from the current local time and the monotonic millisecond tick.
QByteArray NewRecordKey();

// True for exactly 19 characters of 0-9 and a-z: the only texts that may name a URL's files.
bool IsRecordKey(const QByteArray& text);

QByteArray ToBase36(quint64 n);

} // namespace lumora
