#include "common/fixedtext.h"

#include <QStringBuilder>

namespace lumora {

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

QByteArrayView TrimValue(QByteArrayView value) {
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && IsBlank(value[begin]))
        ++begin;
    while (end > begin && IsBlank(value[end - 1]))
        --end;
    return value.sliced(begin, end - begin);
}

QByteArray TrimValue(const QByteArray& value) {
    return TrimValue(QByteArrayView(value)).toByteArray();
}

QByteArray Utf8Prefix(const QByteArray& text, qsizetype maxBytes) {
    if (maxBytes <= 0)
        return {};
    if (text.size() <= maxBytes)
        return text;
    // The byte at maxBytes starts the first character that is left out; if it is a continuation
    // byte, the character it belongs to straddles the cut and goes as a whole.
    qsizetype cut = maxBytes;
    while (cut > 0 && IsContinuationByte(text[cut]))
        --cut;
    return text.left(cut);
}

QByteArray FitField(const QByteArray& value, qsizetype width) {
    return PadRight(Utf8Prefix(TrimValue(value), width), width);
}

QByteArray PadRight(const QByteArray& value, qsizetype width) {
    if (value.size() >= width)
        return value;
    return value + QByteArray(width - value.size(), ' ');
}

QByteArray RightAligned(qint64 n, qsizetype width) {
    const QByteArray digits = QByteArray::number(n);
    if (digits.size() >= width)
        return digits;
    return QByteArray(width - digits.size(), ' ') + digits;
}

QByteArray OneLine(QByteArray record) {
    for (char& c : record) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return record;
}

} // namespace lumora
