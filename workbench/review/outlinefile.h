#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// The outline file a capture leaves in Data/<key>.dt: lines ended by CR LF, in sections separated
// by a line of exactly the two bytes 0x01 0x07. Section 1 holds the page's headings, 2 its
// paragraphs, 3 its links ("address">text<) and 4 its blocks; the pages use sections 2 to 4.
namespace lumora {

// Each section the pages use is kept as its lines joined by line feeds, so that a file costs a
// handful of texts, not one per line.
struct OutlineFile {
    QString paragraphs; // section 2
    QByteArray links;   // section 3, as read: the pages copy the links as UTF-8
    QString blocks;     // section 4
    // The characters of the two texts, line feeds included, as ParseOutline counts them once
    // for all excerpts of the file; -1 when not counted.
    qsizetype paragraphCharacters = -1;
    qsizetype blockCharacters = -1;
};

// The lines of a section; none for an empty section.
QStringList OutlineLines(const QString& section);
QList<QByteArray> OutlineLines(const QByteArray& section);

// No more of a file is read: the excerpts need only its beginning, and a damaged or hostile file
// must not take the memory of a whole review run.
inline constexpr qint64 kMaxOutlineBytes = 8 * 1024 * 1024;

// Splits the text into lines at CR LF, LF or CR (a line break at the very end ends the last line
// and starts no new one) and the lines into sections. Lines of section 1 and of sections beyond
// 4 are dropped; text that is no UTF-8 is read with replacement characters.
OutlineFile ParseOutline(QByteArrayView text);

// Reads at most kMaxOutlineBytes of the file; of a longer file the line cut by that limit is left
// out. A missing or unreadable file reads as an empty outline.
OutlineFile ReadOutlineFile(const QString& path);

} // namespace lumora
