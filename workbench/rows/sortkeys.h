#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

// The lists sort by keys of a fixed width compared byte by byte as signed 8-bit values, so bytes
// above 127 sort before all below 128. A key is a text part filled with spaces to its width and the
// row's 8-character index, which makes the keys distinct and keeps equal values in list order
// (reversed when descending).
namespace lumora {

// Lower-cases a field for its sort key: plain ASCII directly, anything else by Unicode rules.
QByteArray LowerForSort(QByteArrayView text);

// The keys of one sort. Only the text actually present is stored; the filling spaces are implied,
// which keeps a sort of a hundred thousand 512-byte addresses to a few megabytes.
class SortKeys {
public:
    SortKeys(qsizetype textWidth, std::size_t count);

    // The key of the next item: its text part (cut to the width, lower-cased when asked) and its
    // index (at most 8 digits).
    void add(QByteArrayView text, bool lowerCase, qint64 index);

    // Positions 0..n-1 of the added keys in sorted order.
    std::vector<std::size_t> order(bool ascending) const;

    // The full fixed-width key of item i, as it compares: text, filling spaces, index.
    QByteArray key(std::size_t i) const;

private:
    struct Entry {
        std::size_t offset;
        qsizetype length;
        qint64 index;
    };
    int compare(const Entry& a, const Entry& b) const;

    qsizetype width_;
    std::vector<Entry> entries_;
    std::vector<unsigned char> text_; // every byte with its top bit flipped: unsigned order = signed order
};

} // namespace lumora
