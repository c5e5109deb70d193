#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <array>

namespace lumora {

// Why a link that a page or text names is not taken: no browser could load it as an address.
enum class SkipReason {
    Empty,         // nothing left of the value
    SamePage,      // "#name": a place within the page itself
    Script,        // javascript:
    Mail,          // mailto:
    Data,          // data:
    About,         // about:
    NoPageAddress, // relative, and the page's own address is unknown
    TooLong,       // resolved beyond the longest address the program keeps
    NotWebAddress, // no web address: tel:, magnet:, a browser's own query, "localhost:8080/x"
};
inline constexpr int kSkipReasonCount = int(SkipReason::NotWebAddress) + 1;

// How many links were skipped, by reason.
class SkipCounts {
public:
    void add(SkipReason reason, qsizetype count = 1) { counts_[size_t(reason)] += count; }
    void merge(const SkipCounts& other);
    qsizetype count(SkipReason reason) const { return counts_[size_t(reason)]; }
    qsizetype total() const;
    // "12 skipped - places within the same page: 9, no page address to resolve against: 3";
    // empty when nothing was skipped.
    QString describe() const;

private:
    std::array<qsizetype, kSkipReasonCount> counts_{};
};

// The addresses one extraction collects: each once, whatever its letter case (the first one
// added stays), handed out sorted without regard to case in the system's locale.
class LinkList {
public:
    // Adds the link unless a link that differs from it at most in letter case is there already;
    // true when it was added. Empty text is a link like any other.
    bool add(const QString& link);
    // Adds every link of the other list, as add() does one by one, and its skipped counts.
    void merge(const LinkList& other);

    // Counts a link that was found but is not taken.
    void skip(SkipReason reason) { skipped_.add(reason); }
    const SkipCounts& skipped() const { return skipped_; }

    qsizetype size() const { return links_.size(); }
    bool isEmpty() const { return links_.isEmpty(); }
    bool contains(const QString& link) const;

    // The links in the list's order: case-blind, by the system's collation, ties by code point.
    QStringList sorted() const;

private:
    // A link that hashes and compares by its case-folded text.
    struct CaseBlind {
        QString text;
        bool operator==(const CaseBlind& other) const;
    };
    friend size_t qHash(const CaseBlind& key, size_t seed) noexcept;

    QStringList links_; // in the order they were added
    QSet<CaseBlind> seen_;
    SkipCounts skipped_;
};

} // namespace lumora
