/*
 * Hands out a command's items one per call, first the arguments and then, if "-" was among them,
 * the lines of stdin.
 */
#include "cli/inputlines.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lumora::cli {

// The list is kept by reference and must outlive this object.
InputLines::InputLines(const QStringList& arguments, qsizetype first, FILE* in)
    : arguments_(arguments), in_(in), index_(first) {
}

InputLines::~InputLines() {
    std::free(buffer_);
}

bool InputLines::next(QByteArray& line, QString& where) {
    while (index_ < arguments_.size()) {
        const QString& argument = arguments_[index_++];
        // "-" only sets a flag: "a - b" gives a, b, then stdin.
        if (argument == u"-") {
            readingStdin_ = true;
            continue;
        }
        line = argument.toUtf8();
        where = QStringLiteral("argument %1").arg(index_);
        return true;
    }
    if (!readingStdin_ || !readError_.isEmpty())
        return false;
    // Cleared so that an older error is not reported as the reason.
    errno = 0;
    const ssize_t length = ::getline(&buffer_, &capacity_, in_);
    if (length < 0) {
        if (std::ferror(in_))
            readError_ = QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO));
        return false;
    }
    ++lineNumber_;
    // The line keeps its line break.
    line = QByteArray(buffer_, qsizetype(length));
    if (lineNumber_ == 1 && line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    where = QStringLiteral("line %1").arg(lineNumber_);
    return true;
}

} // namespace lumora::cli
