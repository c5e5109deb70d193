#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Time stamps are local times written MM/DD/YYYY hh:mm:ss, always 19 characters.
namespace lumora {

inline constexpr qsizetype kTimeStampWidth = 19;

QByteArray FormatTimeStamp(const QDateTime& localTime);

// The time stamp of the current local time.
QByteArray NewTimeStamp();

// Rearranges a stamp to YYYYMMDDhh:mm:ss (16 characters) so that stamps compare chronologically as
// text. A blank stamp gives 16 spaces, which sort before every real date.
QByteArray TimeStampSortKey(const QByteArray& stamp);

// ISO 8601 with the zone's offset, always as +hh:mm or -hh:mm ("2027-01-04T02:30:17+01:00");
// empty for an invalid time.
QString IsoTime(const QDateTime& time);
// The ISO 8601 form (with the local zone) of a time stamp; empty for a blank or unreadable one.
QString IsoTimeOfStamp(const QByteArray& stamp);

} // namespace lumora
