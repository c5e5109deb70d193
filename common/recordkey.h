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

// Keys for many records made at once (an import of thousands of addresses), without the 50 ms
// pause per key: the first next() pauses once, as NewRecordKey does, and fixes the time part;
// every key then carries that time and the tick count of that moment plus its own number, written
// with seven digits, so the keys of one sequence all differ, and a sequence made later has a later
// time part than this one.
class RecordKeySequence {
public:
    QByteArray next();

private:
    QByteArray timePart_;
    quint32 tick_ = 0;
    quint32 count_ = 0;
    bool started_ = false;
};

// True for exactly 19 characters of 0-9 and a-z: the only texts that may name a URL's files.
bool IsRecordKey(const QByteArray& text);

QByteArray ToBase36(quint64 n);

} // namespace lumora
