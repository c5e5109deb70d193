#include "workbench/search/phrasematcher.h"

#include <climits>
#include <cstring>
#include <emmintrin.h>

namespace lumora {

namespace {

// How often a byte turns up in page text, roughly (English letter frequencies, per mille): the
// search looks first for the offset of the phrase whose bytes are rarest.
int ByteFrequency(int byte) {
    static constexpr int kLetters[26] = {82, 15, 28, 43, 127, 22, 20, 61, 70, 2,  8, 40, 24,
                                         67, 75, 19, 1,  60,  63, 91, 28, 10, 24, 2, 20, 1};
    if (byte >= 'a' && byte <= 'z')
        return kLetters[byte - 'a'];
    if (byte >= 'A' && byte <= 'Z')
        return kLetters[byte - 'A'] / 10 + 1;
    if (byte == ' ')
        return 150;
    if (byte == '\n' || byte == '.' || byte == ',')
        return 20;
    if (byte >= 0x80)
        return 10;
    return 5;
}

} // namespace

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
    // Every offset allows one or two bytes (a character's two forms).
    const auto bytesAt = [this](qsizetype j, int& score) {
        score = 0;
        int found = 0;
        std::array<char, 2> bytes{};
        for (int b = 0; b < 256; ++b) {
            if (allowed_[std::size_t(j)].test(std::size_t(b))) {
                score += ByteFrequency(b);
                bytes[std::size_t(found++)] = char(b);
            }
        }
        return std::array<char, 2>{bytes[0], found == 2 ? bytes[1] : bytes[0]};
    };
    int rarest = INT_MAX;
    for (qsizetype j = 0; j < qsizetype(allowed_.size()); ++j) {
        int score = 0;
        const std::array<char, 2> bytes = bytesAt(j, score);
        if (score <= rarest) {
            rarest = score;
            rareOffset_ = j;
            rareBytes_ = bytes;
        }
    }
    secondOffset_ = rareOffset_;
    secondBytes_ = rareBytes_;
    int second = INT_MAX;
    for (qsizetype j = 0; j < qsizetype(allowed_.size()); ++j) {
        int score = 0;
        const std::array<char, 2> bytes = bytesAt(j, score);
        if (j != rareOffset_ && score < second) {
            second = score;
            secondOffset_ = j;
            secondBytes_ = bytes;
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

// Looks for the bytes of the two rarest offsets sixteen starts at a time; each start where both
// stand is a candidate, confirmed offset by offset and then character by character, so that the
// forms of two characters never mix within one.
qsizetype PhraseMatcher::findFixed(QByteArrayView text) const {
    const qsizetype m = qsizetype(allowed_.size());
    const qsizetype n = text.size();
    if (n < m)
        return -1;
    const auto* data = reinterpret_cast<const quint8*>(text.data());
    const auto confirmed = [&](qsizetype pos) {
        for (qsizetype j = 0; j < m; ++j) {
            if (!allowed_[std::size_t(j)].test(data[pos + j]))
                return false;
        }
        return matchesAt(text.data() + pos, text.data() + pos + m);
    };
    // A match starting at pos has its rare bytes at pos + rareOffset_ and pos + secondOffset_;
    // sixteen starts are tried at once, the second offset only where the first one's bytes stand.
    const qsizetype lastStart = n - m;
    const __m128i rare0 = _mm_set1_epi8(rareBytes_[0]);
    const __m128i rare1 = _mm_set1_epi8(rareBytes_[1]);
    const __m128i second0 = _mm_set1_epi8(secondBytes_[0]);
    const __m128i second1 = _mm_set1_epi8(secondBytes_[1]);
    const auto holds = [](const quint8* at, __m128i form0, __m128i form1) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_or_si128(_mm_cmpeq_epi8(chunk, form0), _mm_cmpeq_epi8(chunk, form1));
    };
    qsizetype pos = 0;
    for (; pos + 16 <= lastStart + 1; pos += 16) {
        unsigned mask = unsigned(_mm_movemask_epi8(holds(data + pos + rareOffset_, rare0, rare1)));
        if (mask == 0)
            continue;
        mask &= unsigned(_mm_movemask_epi8(holds(data + pos + secondOffset_, second0, second1)));
        while (mask) {
            const qsizetype start = pos + __builtin_ctz(mask);
            if (confirmed(start))
                return start;
            mask &= mask - 1;
        }
    }
    for (; pos <= lastStart; ++pos) {
        if (allowed_[std::size_t(rareOffset_)].test(data[pos + rareOffset_]) && confirmed(pos))
            return pos;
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
