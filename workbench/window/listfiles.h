#pragma once

#include "workbench/store/listfile.h"

#include <QSet>
#include <QString>

namespace lumora {

class SaveNotices;
class UserMessages;

// The window's way to projects.dat and urls.dat. Opening keeps a damaged file (it is renamed aside
// and the user is told where); saving tells the user of a failure once per file. A damaged file
// that could not be renamed aside is never saved over.
class ListFiles {
public:
    ListFiles(SaveGate& gate, SaveNotices& notices, UserMessages& messages, const ListLimits& limits = {})
        : gate_(gate), notices_(notices), messages_(messages), limits_(limits) {}

    const ListLimits& limits() const { return limits_; }

    void open(const QString& path, RecordList& list);
    bool save(const QString& path, const RecordList& list);
    // For saves that run elsewhere (the update run's background saves): false, and the failure
    // told, when nothing may be saved over the file; noteSaved() takes their outcome.
    bool mayWrite(const QString& path);
    void noteSaved(const QString& path, bool saved, const QString& error);

private:
    SaveGate& gate_;
    SaveNotices& notices_;
    UserMessages& messages_;
    ListLimits limits_;
    QSet<QString> keptInPlace_; // damaged files that could not be renamed aside
};

} // namespace lumora
