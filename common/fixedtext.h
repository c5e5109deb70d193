#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Fixed-width text fields hold UTF-8 bytes: widths count bytes, and a value is never cut inside a
// character.
namespace lumora {

// Removes every byte at or below the space character from both ends.
QByteArray TrimValue(const QByteArray& value);
QByteArrayView TrimValue(QByteArrayView value);

// The longest prefix of at most maxBytes bytes that ends on a whole UTF-8 character.
QByteArray Utf8Prefix(const QByteArray& text, qsizetype maxBytes);

// Trims the value, cuts it to the width on a character boundary and fills it with spaces to the width.
QByteArray FitField(const QByteArray& value, qsizetype width);

// Fills with spaces on the right up to the width; never cuts.
QByteArray PadRight(const QByteArray& value, qsizetype width);

// Writes n right-aligned in the width with spaces on the left; never cuts.
QByteArray RightAligned(qint64 n, qsizetype width);

// Replaces every carriage return and line feed by a space, so that a record stays one line.
QByteArray OneLine(QByteArray record);

} // namespace lumora
