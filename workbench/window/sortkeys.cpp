/*
 * Sorts items by fixed-width text keys. LowerForSort and KeyPart prepare the parts of a key;
 * SortByKeys then asks for each item's key once, lays all keys in one block and sorts positions
 * into it instead of the items.
 */
#include "workbench/window/sortkeys.h"

#include "common/fixedtext.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace lumora {

QByteArray LowerForSort(const QByteArray& text) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii)
        return text.toLower();
    return QString::fromUtf8(text).toLower().toUtf8();
}

QByteArray KeyPart(const QByteArray& text, qsizetype width) {
    return PadRight(text.left(width), width);
}

void SortByKeys(std::vector<qint32>& items, qsizetype width, bool ascending,
                const std::function<QByteArray(qint32)>& keyOf) {
    const std::size_t count = items.size();
    const std::size_t stride = static_cast<std::size_t>(width);
    // One buffer for all keys; flipping the top bit makes an unsigned memcmp order bytes as signed.
    std::vector<unsigned char> keys(count * stride);
    for (std::size_t i = 0; i < count; ++i) {
        const QByteArray key = keyOf(items[i]);
        unsigned char* out = keys.data() + i * stride;
        const std::size_t copied = std::min(stride, static_cast<std::size_t>(key.size()));
        std::memcpy(out, key.constData(), copied);
        std::memset(out + copied, ' ', stride - copied);
        // For example 0xE9 becomes 0x69 and 'A' (0x41) becomes 0xC1, so the byte above 127 comes
        // first.
        for (std::size_t b = 0; b < stride; ++b)
            out[b] ^= 0x80;
    }
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    // std::sort does not keep the order of equal keys, so a repeatable result rests on the keys
    // being distinct; descending swaps the test and so reverses the whole order.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = std::memcmp(keys.data() + a * stride, keys.data() + b * stride, stride);
        return ascending ? c < 0 : c > 0;
    });
    std::vector<qint32> sorted(count);
    for (std::size_t i = 0; i < count; ++i)
        sorted[i] = items[order[i]];
    items = std::move(sorted);
}

} // namespace lumora
