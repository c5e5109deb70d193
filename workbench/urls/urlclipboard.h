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
    // Empties the folder for a new clip, creating it when missing. False when the folder is not
    // there afterwards.
    bool clear() const;
    // Puts the records and the files of their keys (missing files are skipped) with their history
    // folders into the emptied
    // clipboard and writes clip.dat last. The project's files stay where they are: a cut removes
    // them only once its records are out of the project. With linkFiles the clipboard's files are
    // hard links where the file system allows it, copies otherwise. False, with what failed in
    // `error`, when anything could not be put there; the clipboard is then emptied again.
    bool fill(const QString& projectFolder, const RecordList& records, bool linkFiles, QString* error) const;
    // Writes clip.dat: the records, CR LF after each.
    bool writeRecords(const RecordList& records, QString* error = nullptr) const;
    // The lines of clip.dat; empty when it is missing, unreadable or larger than maxBytes.
    RecordList readRecords(qint64 maxBytes = qint64(1) << 30) const;
    // Copies the clipped files of oldKey into the project folder under newKey, replacing files,
    // and its history folder.
    void giveFiles(const QByteArray& oldKey, const QString& projectFolder, const QByteArray& newKey) const;

    QString folder() const { return folder_; }
    QString recordsFile() const;

private:
    QString folder_;
};

} // namespace lumora
