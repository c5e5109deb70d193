/*
 * Builds file names from page titles and record keys. ExportFileNames looks at all items first to
 * find how much of each key is needed, then joins that ending to the title as cleaned by
 * SafeFileTitle. Both work on their arguments alone and touch no file.
 */
#include "cli/exportnames.h"

#include <QSet>

namespace lumora::cli {

QString SafeFileTitle(const QString& title) {
    static const QString kRefused = QStringLiteral("/\\:*?\"<>|");
    QString safe;
    safe.reserve(title.size());
    for (const QChar c : title) {
        // Spaces are tested before control characters because tabs and line breaks are both; they
        // become a space here, not "_".
        if (c.isSpace())
            safe += u' ';
        else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                 kRefused.contains(c))
            safe += u'_';
        else
            safe += c;
    }
    safe = safe.simplified();
    const auto trimmable = [](QChar c) {
        return c == u'.' || c == u' ';
    };
    while (!safe.isEmpty() && trimmable(safe.front()))
        safe.remove(0, 1);
    while (!safe.isEmpty() && trimmable(safe.back()))
        safe.chop(1);
    // The size counts UTF-16 units. If unit 80 is the first half of a surrogate pair, the cut
    // moves to 79. The cut can expose a dot or space at the end, hence the second trimming.
    if (safe.size() > 80) {
        qsizetype cut = 80;
        if (safe.at(cut - 1).isHighSurrogate())
            --cut; // whole characters only
        safe.truncate(cut);
        while (!safe.isEmpty() && trimmable(safe.back()))
            safe.chop(1);
    }
    return safe.isEmpty() ? QStringLiteral("page") : safe;
}

QStringList ExportFileNames(const QList<ExportItem>& items, bool byKey) {
    QStringList names;
    names.reserve(items.size());
    if (byKey) {
        for (const ExportItem& item : items)
            names.append(QString::fromLatin1(item.key));
        return names;
    }
    // The shortest end of the keys that tells them all apart (the whole key at worst; two records
    // with the same key share their files in the project too).
    qsizetype longest = 0;
    for (const ExportItem& item : items)
        longest = std::max(longest, item.key.size());
    // For the keys A1000001 and B2000001 the last 6 characters are equal and the last 7 differ, so
    // 7 is used. When all shorter lengths clash, the loop ends at the longest key's size without
    // testing it.
    qsizetype length = std::min<qsizetype>(6, longest);
    for (; length < longest; ++length) {
        QSet<QByteArray> ends;
        bool apart = true;
        for (const ExportItem& item : items) {
            const QByteArray end = item.key.right(length);
            if (ends.contains(end)) {
                apart = false;
                break;
            }
            ends.insert(end);
        }
        if (apart)
            break;
    }
    for (const ExportItem& item : items)
        names.append(SafeFileTitle(item.title) + u' ' + QString::fromLatin1(item.key.right(length)));
    return names;
}

} // namespace lumora::cli
