#pragma once

#include <QByteArray>
#include <QList>
#include <ostream>

// Lets GoogleTest show records as text when a comparison fails.
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << "\" (" << bytes.size() << " bytes)";
}

inline void PrintTo(const QList<QByteArray>& list, std::ostream* out) {
    *out << '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *out << (i ? ", " : "");
        PrintTo(list[i], out);
    }
    *out << ']';
}
