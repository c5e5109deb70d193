/*
 * Parses INI text into lists of lines, one list per section part, and keeps two hashes that find a
 * section or a key by position in those lists. Load and FromText fill them through addLine, value
 * and setValue reach lines through the hashes, and save writes what toText joins together. The
 * stored positions stay right because sections are only appended, and a line goes in either at a
 * section's end or at insertAt, which lies behind every indexed key line of that section.
 */
#include "workbench/store/inifile.h"

#include <QFile>
#include <QSaveFile>

namespace lumora {

namespace {

constexpr QByteArrayView kByteOrderMark = "\xEF\xBB\xBF";

// Trims before folding, so "[ Main ]" and "main" give the same hash key. Both overloads must fold
// alike: this one serves names parsed from bytes, the other the names callers look up.
QString Fold(QByteArrayView utf8) {
    return QString::fromUtf8(utf8.trimmed()).toCaseFolded();
}

QString Fold(QStringView text) {
    return text.trimmed().toString().toCaseFolded();
}

bool IsComment(QByteArrayView trimmedLine) {
    return trimmedLine.startsWith(';') || trimmedLine.startsWith('#');
}

// The section name of a "[name]" line (text after "]" is ignored), or nothing.
std::optional<QByteArrayView> SectionName(QByteArrayView trimmedLine) {
    if (!trimmedLine.startsWith('['))
        return std::nullopt;
    const qsizetype close = trimmedLine.indexOf(']');
    if (close < 0)
        return std::nullopt;
    // For "[Main] x", close is 5 and the four bytes from index 1 are the name; "[]" gives an empty
    // name.
    return trimmedLine.sliced(1, close - 1);
}

QByteArray SectionLine(QStringView section) {
    return '[' % section.toUtf8() % ']';
}

// A value is one line: its line breaks become spaces.
QByteArray KeyLine(const QByteArray& key, const QString& value) {
    QByteArray line = key % '=' % value.toUtf8();
    line.replace('\r', ' ');
    line.replace('\n', ' ');
    return line;
}

} // namespace

IniFile IniFile::FromText(QByteArrayView text) {
    IniFile ini;
    if (text.startsWith(kByteOrderMark)) {
        ini.byteOrderMark_ = true;
        text = text.sliced(kByteOrderMark.size());
    }
    bool lineBreakSeen = false;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        // CR LF counts as one break. In "a\r\nb" the break is at 1 with length 2, so i moves on to
        // 2 and the next line starts at 3.
        const qsizetype breakLength = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        if (!lineBreakSeen) {
            ini.lineBreak_ = text.sliced(i, breakLength).toByteArray();
            lineBreakSeen = true;
        }
        ini.addLine(text.sliced(lineStart, i - lineStart).toByteArray());
        i += breakLength - 1;
        lineStart = i + 1;
    }
    // Keeps a last line that has no break; text that ends in a break adds no empty line here.
    if (lineStart < text.size())
        ini.addLine(text.sliced(lineStart).toByteArray());
    return ini;
}

void IniFile::addLine(const QByteArray& text) {
    const QByteArrayView trimmed = QByteArrayView(text).trimmed();
    if (const auto sectionName = SectionName(trimmed)) {
        const QString name = Fold(*sectionName);
        sections_.append(Section{name, {text}, 1});
        // Overwrites the index of an earlier part with the same name, so new keys go to the latest
        // one.
        lastPart_.insert(name, sections_.size() - 1);
        return;
    }
    Section& current = sections_.last();
    current.lines.append(text);
    // Keys above the first section belong to no section: they are kept, never looked up.
    const qsizetype equals = trimmed.indexOf('=');
    if (sections_.size() == 1 || equals < 0 || IsComment(trimmed))
        return;
    // The first "=" ends the key: "a = b=c" has the key "a".
    const QString key = Fold(trimmed.first(equals));
    if (key.isEmpty())
        return;
    // Moves for a repeated key too, so a new key lands below the repeats, yet above trailing blank
    // lines and comments.
    current.insertAt = current.lines.size();
    const Name name{current.name, key};
    if (!keys_.contains(name))
        keys_.insert(name, Place{sections_.size() - 1, current.lines.size() - 1});
}

IniFile IniFile::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return {};
    // A device that reports no size (a pipe, /proc) is limited by what it gives.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    // The read asks for one byte beyond the limit, so exactly MaxFileSize bytes pass and a longer
    // input shows itself here.
    if (bytes.size() > MaxFileSize)
        return {};
    return FromText(bytes);
}

QByteArray IniFile::toText() const {
    QByteArray text;
    if (byteOrderMark_)
        text += kByteOrderMark;
    for (const Section& section : sections_) {
        for (const QByteArray& line : section.lines) {
            text += line;
            text += lineBreak_;
        }
    }
    return text;
}

bool IniFile::save(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = toText();
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QString> IniFile::value(QStringView section, QStringView key) const {
    const auto place = keys_.constFind({Fold(section), Fold(key)});
    if (place == keys_.cend())
        return std::nullopt;
    // An indexed line contains "=", since addLine and setValue index no other kind, so indexOf
    // cannot fail here.
    const QByteArrayView line = sections_[place->section].lines[place->line];
    return QString::fromUtf8(line.sliced(line.indexOf('=') + 1).trimmed());
}

void IniFile::setValue(QStringView section, QStringView key, const QString& value) {
    const Name name{Fold(section), Fold(key)};
    if (const auto place = keys_.constFind(name); place != keys_.cend()) {
        QByteArray& line = sections_[place->section].lines[place->line];
        // The key's spelling stays, but spaces around it go: "  Key = old" becomes "Key=new".
        line = KeyLine(line.first(line.indexOf('=')).trimmed(), value);
        return;
    }
    qsizetype part = lastPart_.value(name.first, -1);
    if (part < 0) {
        sections_.append(Section{name.first, {SectionLine(section)}, 1});
        part = sections_.size() - 1;
        lastPart_.insert(name.first, part);
    }
    Section& target = sections_[part];
    // With the lines "[A]", "x=1" and a blank one, insertAt is 2: the new key takes index 2 and
    // the blank line moves to 3.
    target.lines.insert(target.insertAt, KeyLine(key.toUtf8(), value));
    keys_.insert(name, Place{part, target.insertAt});
    ++target.insertAt;
}

} // namespace lumora
