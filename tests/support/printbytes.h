/*
 * These overloads stand in the global namespace because GoogleTest finds PrintTo through the
 * argument's own namespace, which for Qt's types is the global one.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <ostream>

// Lets GoogleTest show records as text when a comparison fails.
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << "\" (" << bytes.size() << " bytes)";
}

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QList<QString>& list, std::ostream* out) {
    *out << '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *out << (i ? ", " : "");
        PrintTo(list[i], out);
    }
    *out << ']';
}

// Elements go through the QByteArray overload, so "ab" and an empty array print as ["ab" (2
// bytes), "" (0 bytes)].
inline void PrintTo(const QList<QByteArray>& list, std::ostream* out) {
    *out << '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *out << (i ? ", " : "");
        PrintTo(list[i], out);
    }
    *out << ']';
}
