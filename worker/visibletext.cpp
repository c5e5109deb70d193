/*
 * Takes the text of a snapshot, thins out its blank lines and saves it as UTF-8 with CR LF line
 * ends.
 */
#include "worker/visibletext.h"

#include "browser/documentsnapshot.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

namespace lumora {

namespace {

bool IsBlank(const QString& line) {
    // Control characters count as blank, and so does an empty line; a no-break space does not.
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() <= u' '; });
}

} // namespace

QStringList VisibleTextLines(const QString& text) {
    if (IsBlank(text))
        return {};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    QStringList kept;
    kept.reserve(lines.size());
    bool belowIsBlank = false;
    // Going from the bottom up keeps the lowest line of each blank run: "a", "", " ", "b" becomes
    // "a", " ", "b".
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const bool blank = IsBlank(*line);
        if (!(blank && belowIsBlank))
            kept.append(*line);
        belowIsBlank = blank;
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

QString DocumentVisibleText(const DocumentSnapshot& document) {
    const bool hasHtmlElement =
        std::any_of(document.elements.begin(), document.elements.end(),
                    [](const SnapshotElement& e) { return e.tagName.toLower() == u"html"; });
    return hasHtmlElement ? document.rootOuterText : QString();
}

bool SaveVisibleText(const QStringList& lines, const QString& fileName) {
    if (lines.isEmpty())
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& line : lines) {
        file.write(line.toUtf8());
        file.write("\r\n", 2);
    }
    // The target file is replaced only here, and a failed write makes commit return false and
    // leaves the old file in place.
    return file.commit();
}

} // namespace lumora
