/*
 * Opens and saves list files so that a damaged file which could not be moved aside is not
 * overwritten. Opening records such paths, and saving asks mayWrite before it touches the file.
 */
#include "workbench/window/listfiles.h"

#include "common/usermessages.h"
#include "workbench/window/savenotices.h"

namespace lumora {

void ListFiles::open(const QString& path, RecordList& list) {
    const ListOpening opening = OpenList(path, list, gate_, limits_);
    if (!opening.damaged())
        return;
    // An empty name means no renamed copy exists, so the only copy of the data is still at this
    // path.
    if (opening.damagedCopy.isEmpty())
        keptInPlace_.insert(path);
    messages_.error(DamagedListText(path, opening));
}

bool ListFiles::mayWrite(const QString& path) {
    if (!keptInPlace_.contains(path))
        return true;
    // The refusal is noted as a failed save, with its reason.
    return notices_.note(path, false, QStringLiteral("the damaged file there could not be renamed aside"));
}

void ListFiles::noteSaved(const QString& path, bool saved, const QString& error) {
    notices_.note(path, saved, error);
}

bool ListFiles::save(const QString& path, const RecordList& list) {
    if (!mayWrite(path))
        return false;
    QString error;
    const bool saved = SaveList(path, list, gate_, &error, limits_);
    return notices_.note(path, saved, error);
}

} // namespace lumora
