#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <bitset>
#include <vector>

namespace lumora {

// A search phrase and the two ways it is looked for: in a record's fields, and in the bytes of a
// saved page text.
//
// Case sensitive, both look for the phrase's exact UTF-8 bytes. Otherwise a field matches when it
// holds the phrase converted entirely to upper case or entirely to lower case, and a text matches
// when, at some position, every character of the phrase is there in its upper-case or its
// lower-case form. An empty phrase matches nothing.
class PhraseMatcher {
public:
    PhraseMatcher(const QString& phrase, bool caseSensitive);

    bool isEmpty() const { return units_.empty(); }
    bool matchesField(QByteArrayView field) const;
    // The first position in the bytes where the phrase starts, or -1. A match lies entirely inside.
    qsizetype find(QByteArrayView text) const;
    // The most bytes one match can span.
    qsizetype longestMatch() const { return longest_; }

private:
    // One character of the phrase with the byte forms it may take in a text.
    struct Unit {
        QByteArray first;
        QByteArray second; // empty when the character has one form only
    };

    bool matchesAt(const char* at, const char* end) const;
    qsizetype findFixed(QByteArrayView text) const;
    qsizetype findVarying(QByteArrayView text) const;

    bool caseSensitive_;
    QByteArray exact_;
    QByteArray upper_;
    QByteArray lower_;
    std::vector<Unit> units_;
    qsizetype longest_ = 0;
    // When every character's forms have the same length: the bytes each offset of a match may
    // hold, and the two offsets whose bytes are rarest in text, which the search looks for first.
    bool fixedLength_ = true;
    std::vector<std::bitset<256>> allowed_;
    qsizetype rareOffset_ = 0;
    std::array<char, 2> rareBytes_{};
    // The next rarest offset (the rarest one again for a phrase of one byte): a candidate must
    // hold the bytes of both.
    qsizetype secondOffset_ = 0;
    std::array<char, 2> secondBytes_{};
};

} // namespace lumora
