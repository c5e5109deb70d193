/*
 * Gathers links without case-blind duplicates, counts the skipped ones by reason and hands the
 * links out sorted. A set and a list grow together in add(): the set decides whether a link is
 * new, the list keeps its spelling and order of arrival. Sorting arranges indexes into the list,
 * so the list itself stays as it was.
 */
#include "workbench/urls/linklist.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>
#include <vector>

namespace lumora {

// Qt folds the case of unchanged text without a copy, and compares case-blind by the same folding.
size_t qHash(const LinkList::CaseBlind& key, size_t seed) noexcept {
    return qHash(key.text.toCaseFolded(), seed);
}

// Must agree with the hash above: links equal here have to hash alike, or the set could keep two
// case variants of one link.
bool LinkList::CaseBlind::operator==(const CaseBlind& other) const {
    return text.compare(other.text, Qt::CaseInsensitive) == 0;
}

bool LinkList::add(const QString& link) {
    const qsizetype before = seen_.size();
    seen_.insert(CaseBlind{link});
    if (seen_.size() == before)
        return false;
    links_.append(link);
    return true;
}

void LinkList::merge(const LinkList& other) {
    for (const QString& link : other.links_)
        add(link);
    skipped_.merge(other.skipped_);
}

void SkipCounts::merge(const SkipCounts& other) {
    for (size_t i = 0; i < counts_.size(); ++i)
        counts_[i] += other.counts_[i];
}

qsizetype SkipCounts::total() const {
    return std::accumulate(counts_.begin(), counts_.end(), qsizetype(0));
}

QString SkipCounts::describe() const {
    // Indexed by the value of SkipReason, so the texts must keep the enum's order; a reason added
    // without a text here compiles and leaves a null entry.
    static const std::array<const char*, kSkipReasonCount> kWhy = {
        "empty",
        "places within the same page",
        "javascript links",
        "mailto links",
        "data links",
        "about links",
        "no page address to resolve against",
        "too long",
        "not web addresses",
    };
    const qsizetype all = total();
    if (all == 0)
        return {};
    QStringList parts;
    for (size_t i = 0; i < counts_.size(); ++i) {
        if (counts_[i] > 0)
            parts.append(QLatin1String(kWhy[i]) + QStringLiteral(": ") + QString::number(counts_[i]));
    }
    return QString::number(all) + QStringLiteral(" skipped - ") + parts.join(QStringLiteral(", "));
}

bool LinkList::contains(const QString& link) const {
    return seen_.contains(CaseBlind{link});
}

// The C locale has no collation of its own: there the order is by case-folded code points.
QStringList LinkList::sorted() const {
    std::vector<qsizetype> order(size_t(links_.size()));
    std::iota(order.begin(), order.end(), 0);
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C) {
        std::vector<QString> folded;
        folded.reserve(size_t(links_.size()));
        for (const QString& link : links_)
            folded.push_back(link.toCaseFolded());
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const QString& x = folded[size_t(a)];
            const QString& y = folded[size_t(b)];
            return x != y ? x < y : links_[a] < links_[b];
        });
    } else {
        QCollator collator{locale};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // Each key is computed once per link, at the link's own index, so that the comparisons
        // need not collate the strings again.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(links_.size()));
        for (const QString& link : links_)
            keys.push_back(collator.sortKey(link));
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const int byCollation = keys[size_t(a)].compare(keys[size_t(b)]);
            // Collation can rank two different links as equal; the code point order then fixes
            // their places, since std::sort does not keep equal elements in order.
            return byCollation != 0 ? byCollation < 0 : links_[a] < links_[b];
        });
    }
    QStringList out;
    out.reserve(links_.size());
    for (qsizetype i : order)
        out.append(links_[i]);
    return out;
}

} // namespace lumora
