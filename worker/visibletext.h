#pragma once

#include <QString>
#include <QStringList>

namespace lumora {

struct DocumentSnapshot;

// The page's visible text as the lines of its text file: the text split at CR LF, CR or LF, each
// run of blank lines (empty once spaces and control characters are trimmed) shrunk to its lowest
// line; lines with content stay untrimmed. No lines for a text that is blank as a whole.
QStringList VisibleTextLines(const QString& text);

// The rendered text of the document's html element; empty when it has none.
QString DocumentVisibleText(const DocumentSnapshot& document);

// Writes the lines, each followed by CR LF, as UTF-8. Writes nothing for no lines; false when
// nothing was written.
bool SaveVisibleText(const QStringList& lines, const QString& fileName);

} // namespace lumora
