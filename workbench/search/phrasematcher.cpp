#include "workbench/search/phrasematcher.h"

#include <cstring>

namespace lumora {

PhraseMatcher::PhraseMatcher(const QString& phrase, bool caseSensitive)
    : caseSensitive_(caseSensitive), exact_(phrase.toUtf8()), upper_(phrase.toUpper().toUtf8()),
      lower_(phrase.toLower().toUtf8()) {
    for (qsizetype i = 0; i < phrase.size();) {
        // One code point: a surrogate pair stays together.
        const qsizetype length = phrase.at(i).isHighSurrogate() && i + 1 < phrase.size() ? 2 : 1;
        const QString character = phrase.mid(i, length);
        i += length;
        Unit unit;
        if (caseSensitive) {
            unit.first = character.toUtf8();
        } else {
            unit.first = character.toUpper().toUtf8();
            unit.second = character.toLower().toUtf8();
            if (unit.second == unit.first)
                unit.second.clear();
        }
        if (!unit.second.isEmpty() && unit.second.size() != unit.first.size())
            fixedLength_ = false;
        longest_ += qMax(unit.first.size(), unit.second.size());
        units_.push_back(std::move(unit));
    }
    if (!fixedLength_ || units_.empty())
        return;
    for (const Unit& unit : units_) {
        for (qsizetype b = 0; b < unit.first.size(); ++b) {
            std::bitset<256> bytes;
            bytes.set(quint8(unit.first[b]));
            if (!unit.second.isEmpty())
                bytes.set(quint8(unit.second[b]));
            allowed_.push_back(bytes);
        }
    }
    const qsizetype m = qsizetype(allowed_.size());
    skip_.fill(m);
    for (qsizetype j = 0; j + 1 < m; ++j) {
        for (int b = 0; b < 256; ++b) {
            if (allowed_[std::size_t(j)].test(std::size_t(b)))
                skip_[std::size_t(b)] = m - 1 - j;
        }
    }
}

bool PhraseMatcher::matchesField(QByteArrayView field) const {
    if (units_.empty())
        return false;
    if (caseSensitive_)
        return field.contains(exact_);
    return field.contains(upper_) || field.contains(lower_);
}

qsizetype PhraseMatcher::find(QByteArrayView text) const {
    if (units_.empty())
        return -1;
    return fixedLength_ ? findFixed(text) : findVarying(text);
}

// Every character of the phrase, in one of its forms, from `at` on.
bool PhraseMatcher::matchesAt(const char* at, const char* end) const {
    for (const Unit& unit : units_) {
        const qsizetype left = end - at;
        if (unit.first.size() <= left &&
            std::memcmp(at, unit.first.constData(), size_t(unit.first.size())) == 0) {
            at += unit.first.size();
            continue;
        }
        if (!unit.second.isEmpty() && unit.second.size() <= left &&
            std::memcmp(at, unit.second.constData(), size_t(unit.second.size())) == 0) {
            at += unit.second.size();
            continue;
        }
        return false;
    }
    return true;
}

// Horspool over the bytes each offset may hold; a candidate is confirmed character by character,
// so that the forms of two characters never mix within one.
qsizetype PhraseMatcher::findFixed(QByteArrayView text) const {
    const qsizetype m = qsizetype(allowed_.size());
    const qsizetype n = text.size();
    const auto* data = reinterpret_cast<const quint8*>(text.data());
    const std::bitset<256>& lastAllowed = allowed_.back();
    for (qsizetype pos = 0; pos + m <= n;) {
        const quint8 last = data[pos + m - 1];
        if (lastAllowed.test(last)) {
            qsizetype j = 0;
            while (j < m - 1 && allowed_[std::size_t(j)].test(data[pos + j]))
                ++j;
            if (j == m - 1 && matchesAt(text.data() + pos, text.data() + pos + m))
                return pos;
        }
        pos += skip_[last];
    }
    return -1;
}

// Characters whose forms differ in length (a few outside ASCII): every position is tried.
qsizetype PhraseMatcher::findVarying(QByteArrayView text) const {
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* at = begin; at < end; ++at) {
        if (matchesAt(at, end))
            return at - begin;
    }
    return -1;
}

} // namespace lumora
