#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace lumora::cli {

// The items of a command that takes them from its arguments and, where an argument is "-", one
// a line from stdin (add, remove): in order, each with where it came from. A UTF-8 byte-order
// mark before stdin's first line is dropped; a failing read of stdin ends the items with
// readError() set, so that a partial list is never taken for the whole.
class InputLines {
public:
    // arguments: the command's arguments; those before first are not items (the project).
    InputLines(const QStringList& arguments, qsizetype first, FILE* in);
    ~InputLines();
    InputLines(const InputLines&) = delete;
    InputLines& operator=(const InputLines&) = delete;

    // False at the end (or at a read error). where: "argument 2" or "line 17".
    bool next(QByteArray& line, QString& where);
    // Why stdin could not be read; empty when it could.
    const QString& readError() const { return readError_; }

private:
    const QStringList& arguments_;
    FILE* in_;
    qsizetype index_;
    bool readingStdin_ = false;
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
    qint64 lineNumber_ = 0;
    QString readError_;
};

} // namespace lumora::cli
