#pragma once

#include "workbench/store/recordlist.h"

#include <QString>

// The program's own clipboard for URLs: TMP/Clip holds clip.dat, the clipped records one per line,
// and the files of those URLs side by side. It carries URLs with their files from one project to
// another and lasts until the program ends.
namespace lumora {

class UrlClipboard {
public:
    explicit UrlClipboard(QString folder);

    // Full when clip.dat exists.
    bool isFull() const;
    // Empties the folder for a new clip, creating it when missing.
    void clear() const;
    // Moves (cut) or copies (copy) the URL's files from its project folder into the clipboard,
    // replacing files of the same name. Missing files are skipped.
    void takeFiles(const QString& projectFolder, const QByteArray& key, bool move) const;
    // Writes clip.dat: the records, CR LF after each.
    bool writeRecords(const RecordList& records) const;
    // The lines of clip.dat; empty when it is missing, unreadable or larger than maxBytes.
    RecordList readRecords(qint64 maxBytes = qint64(1) << 30) const;
    // Copies the clipped files of oldKey into the project folder under newKey, replacing files.
    void giveFiles(const QByteArray& oldKey, const QString& projectFolder, const QByteArray& newKey) const;

    QString folder() const { return folder_; }
    QString recordsFile() const;

private:
    QString folder_;
};

} // namespace lumora
