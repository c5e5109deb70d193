#pragma once

#include <QByteArray>
#include <functional>
#include <vector>

// The lists sort by keys of a fixed width compared byte by byte as signed 8-bit values, so bytes
// above 127 sort before all below 128. Every key ends with the row's record index, which makes the
// keys distinct and keeps equal values in list order (reversed when descending).
namespace lumora {

// Lower-cases a field for its sort key: plain ASCII directly, anything else by Unicode rules.
QByteArray LowerForSort(const QByteArray& text);

// Fits a key part to its width: filled with spaces or cut.
QByteArray KeyPart(const QByteArray& text, qsizetype width);

// Sorts the items by their keys. keyOf(item) must return exactly `width` bytes.
void SortByKeys(std::vector<qint32>& items, qsizetype width, bool ascending,
                const std::function<QByteArray(qint32)>& keyOf);

} // namespace lumora
