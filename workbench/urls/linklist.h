#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace lumora {

// The addresses one extraction collects: each once, whatever its letter case (the first one
// added stays), handed out sorted without regard to case in the system's locale.
class LinkList {
public:
    // Adds the link unless a link that differs from it at most in letter case is there already;
    // true when it was added. Empty text is a link like any other.
    bool add(const QString& link);
    // Adds every link of the other list, as add() does one by one.
    void merge(const LinkList& other);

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
};

} // namespace lumora
