#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <utility>

// A small INI reader and writer: "[Section]" lines, each followed by "key=value" lines, in UTF-8.
// Sections and keys match without regard to letter case. Every line that is not a section or a
// key (comments, blank lines, junk, keys above the first section) is kept byte for byte, and a
// changed key keeps its line and its spelling, so the file stays the user's file.
namespace lumora {

class IniFile {
public:
    // A larger file is not a settings file: it is not read at all, and reads as empty. A later
    // save then writes a fresh file instead of carrying megabytes of junk along.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    // Parses any bytes. Lines end in LF, CRLF or a lone CR; a UTF-8 byte order mark is skipped.
    static IniFile FromText(QByteArrayView text);
    // The file's contents; empty when the file is missing, unreadable or above MaxFileSize.
    static IniFile Load(const QString& path);

    // The text to save: every line ends in the line break the loaded text used first (LF for
    // a new text), and a byte order mark that was there is kept.
    QByteArray toText() const;
    // Writes atomically (a temporary file in the same folder, flushed, then renamed over the
    // old one). False when the file could not be written; the old file is then untouched.
    bool save(const QString& path) const;

    // The trimmed value of the first line of the key in the section, or nothing.
    std::optional<QString> value(QStringView section, QStringView key) const;
    // Replaces the value in the key's first line, or adds the key at the end of its section, or
    // the section at the end of the text. Line breaks in the value become spaces, since a value
    // is one line. Section and key names are the program's own words: no "]", "=" or line break.
    void setValue(QStringView section, QStringView key, const QString& value);

private:
    struct Section {
        QString name;            // folded; empty for the leading block
        QList<QByteArray> lines; // as read, without line breaks; lines[0] is the section line
        qsizetype insertAt = 1;  // where a new key goes: after the last key line
    };
    struct Place {
        qsizetype section = 0;
        qsizetype line = 0;
    };
    using Name = std::pair<QString, QString>; // folded section and key

    void addLine(const QByteArray& text);

    // A section named twice is one section: its keys are looked up in all its parts, the first
    // line of a key wins, and new keys go to its last part.
    QList<Section> sections_{Section{{}, {}, 0}}; // sections_[0]: the lines above the first section
    QHash<QString, qsizetype> lastPart_;          // folded section name -> its last part
    QHash<Name, Place> keys_;                     // folded section and key -> first line of the key
    QByteArray lineBreak_ = "\n";
    bool byteOrderMark_ = false;
};

} // namespace lumora
