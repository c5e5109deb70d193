/*
 * Collects sort keys in one shared byte buffer and sorts positions instead of the keys themselves.
 * Each add appends a text and an entry with its offset, length and index; offsets stay valid when
 * the buffer grows, where pointers would not. After all keys are added, order compares the stored
 * bytes directly, and key rebuilds the full padded form of one entry.
 */
#include "workbench/rows/sortkeys.h"

#include "common/fixedtext.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace lumora {

namespace {

// Flipping the top bit lets memcmp, which compares unsigned bytes, give signed order: 'a' (0x61)
// becomes 0xE1 and 0xC3 becomes 0x43, so 0xC3 sorts first, as -61 does before 97.
constexpr unsigned char kFlip = 0x80;
constexpr unsigned char kFlippedSpace = ' ' ^ kFlip;

bool IsAscii(QByteArrayView text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

} // namespace

QByteArray LowerForSort(QByteArrayView text) {
    if (IsAscii(text))
        return text.toByteArray().toLower();
    return QString::fromUtf8(text).toLower().toUtf8();
}

SortKeys::SortKeys(qsizetype textWidth, std::size_t count) : width_(textWidth) {
    entries_.reserve(count);
}

void SortKeys::add(QByteArrayView text, bool lowerCase, qint64 index) {
    QByteArray lowered;
    // ASCII text skips this copy and is lowered byte by byte in the loop below. The buffer is
    // declared outside the block because text goes on as a view of it.
    if (lowerCase && !IsAscii(text)) {
        lowered = LowerForSort(text);
        text = lowered;
    }
    // Cut after lowering, since Unicode lowering can change the number of bytes.
    text = text.first(std::min(text.size(), width_));
    // Trailing spaces compare like the filling spaces: no need to keep them.
    while (!text.isEmpty() && text.back() == ' ')
        text.chop(1);
    const std::size_t offset = text_.size();
    text_.resize(offset + static_cast<std::size_t>(text.size()));
    // Taken after the resize, which may move the buffer.
    unsigned char* out = text_.data() + offset;
    for (char c : text) {
        if (lowerCase && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
        *out++ = static_cast<unsigned char>(c) ^ kFlip;
    }
    entries_.push_back({offset, text.size(), index});
}

int SortKeys::compare(const Entry& a, const Entry& b) const {
    const unsigned char* pa = text_.data() + a.offset;
    const unsigned char* pb = text_.data() + b.offset;
    const qsizetype common = std::min(a.length, b.length);
    // (An empty buffer has no data pointer, and memcmp must not be handed one.)
    if (common > 0) {
        if (const int c = std::memcmp(pa, pb, static_cast<std::size_t>(common)))
            return c;
    }
    // The shorter text goes on with filling spaces.
    for (qsizetype i = common; i < a.length; ++i) {
        // The rest is compared with the implied spaces, flipped to 0xA0: "abc" sorts after "ab",
        // but "ab" followed by a tab (0x89 when flipped) sorts before it.
        if (pa[i] != kFlippedSpace)
            return pa[i] < kFlippedSpace ? -1 : 1;
    }
    for (qsizetype i = common; i < b.length; ++i) {
        if (pb[i] != kFlippedSpace)
            return pb[i] < kFlippedSpace ? 1 : -1;
    }
    // Right-aligned indexes compare as numbers.
    return a.index < b.index ? -1 : (a.index > b.index ? 1 : 0);
}

std::vector<std::size_t> SortKeys::order(bool ascending) const {
    std::vector<std::size_t> positions(entries_.size());
    std::iota(positions.begin(), positions.end(), 0);
    // std::sort does not keep equal elements in order; the distinct index in each entry is what
    // makes the result definite.
    std::sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
        const int c = compare(entries_[a], entries_[b]);
        return ascending ? c < 0 : c > 0;
    });
    return positions;
}

QByteArray SortKeys::key(std::size_t i) const {
    const Entry& entry = entries_[i];
    QByteArray text(entry.length, Qt::Uninitialized);
    for (qsizetype b = 0; b < entry.length; ++b)
        text[b] = static_cast<char>(text_[entry.offset + static_cast<std::size_t>(b)] ^ kFlip);
    // The second flip above restored the original bytes. Index 42 is written as six spaces and
    // "42".
    return PadRight(text, width_) + RightAligned(entry.index, 8);
}

} // namespace lumora
