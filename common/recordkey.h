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

// A key from the current local time and the monotonic millisecond tick, made at once (it may be
// asked for on the window's thread). Two keys of this process never share their time part: a key
// asked for before the clock has moved past the last key's time (in the same millisecond, or after
// the clock was set back) takes that time plus one millisecond. Safe on any thread.
QByteArray NewRecordKey();

// Keys for many records made at once (an import of thousands of addresses): the first next()
// takes a time part as NewRecordKey does; every key then carries that time and the tick count of
// that moment plus its own number, written with seven digits, so the keys of one sequence all
// differ, and every key or sequence made later has a later time part than this one.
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
