#pragma once

#include <QString>

namespace lumora::bench {

// Python's own time for zlib.decompress of the file, the file already read: the median of `runs`
// in milliseconds, -1 when Python cannot be run.
double PythonInflateMs(const QString& path, int runs);

} // namespace lumora::bench
