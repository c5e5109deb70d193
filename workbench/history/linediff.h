#pragma once

#include <QByteArray>

// Line differences of two texts, by the line diff of libgit2 (its xdiff: a minimal diff in
// milliseconds on a megabyte of text).
namespace lumora {

struct LineChanges {
    qint64 added = 0;
    qint64 removed = 0;

    bool operator==(const LineChanges&) const = default;
};

// The lines added and removed on the way from `before` to `after`.
LineChanges CountLineChanges(const QByteArray& before, const QByteArray& after);

// The difference in unified format, with `beforeName` and `afterName` in its "---" and "+++" lines
// and three lines of context; empty when the texts are equal.
QByteArray UnifiedLineDiff(const QByteArray& before, const QByteArray& after, const QByteArray& beforeName,
                           const QByteArray& afterName);

} // namespace lumora
