#pragma once

#include <QByteArray>
#include <QDateTime>

// Time stamps are local times written MM/DD/YYYY hh:mm:ss, always 19 characters.
namespace lumora {

inline constexpr qsizetype kTimeStampWidth = 19;

QByteArray FormatTimeStamp(const QDateTime& localTime);

// The time stamp of the current local time.
QByteArray NewTimeStamp();

// Rearranges a stamp to YYYYMMDDhh:mm:ss (16 characters) so that stamps compare chronologically as
// text. A blank stamp gives 16 spaces, which sort before every real date.
QByteArray TimeStampSortKey(const QByteArray& stamp);

} // namespace lumora
