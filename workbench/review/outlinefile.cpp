#include "workbench/review/outlinefile.h"

#include <QFile>
#include <algorithm>

namespace lumora {

namespace {

constexpr QByteArrayView kSeparatorLine("\x01\x07");

} // namespace

OutlineFile ParseOutline(QByteArrayView text) {
    OutlineFile outline;
    int section = 1;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        const QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
            ++start;

        if (line == kSeparatorLine) {
            ++section;
            continue;
        }
        switch (section) {
        case 2:
            outline.paragraphs.append(QString::fromUtf8(line));
            break;
        case 3:
            outline.links.append(QString::fromUtf8(line));
            break;
        case 4:
            outline.blocks.append(QString::fromUtf8(line));
            break;
        default:
            break;
        }
        if (section > 4)
            break;
    }
    return outline;
}

OutlineFile ReadOutlineFile(const QString& path) {
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Asking for no more than the file holds keeps a small file from costing a large buffer.
    QByteArray text = file.read(std::min(file.size(), kMaxOutlineBytes + 1));
    if (text.size() > kMaxOutlineBytes) {
        text.truncate(kMaxOutlineBytes);
        const qsizetype lastBreak = std::max(text.lastIndexOf('\n'), text.lastIndexOf('\r'));
        text.truncate(lastBreak + 1);
    }
    return ParseOutline(text);
}

} // namespace lumora
