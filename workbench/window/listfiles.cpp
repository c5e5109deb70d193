#include "workbench/window/listfiles.h"

#include "common/usermessages.h"
#include "workbench/window/savenotices.h"

namespace lumora {

QString ListFiles::DamagedText(const QString& path, const ListOpening& opening) {
    return DamagedListText(path, opening);
}

void ListFiles::open(const QString& path, RecordList& list) {
    const ListOpening opening = OpenList(path, list, gate_);
    if (!opening.damaged())
        return;
    if (opening.damagedCopy.isEmpty())
        keptInPlace_.insert(path);
    messages_.error(DamagedText(path, opening));
}

bool ListFiles::save(const QString& path, const RecordList& list) {
    if (keptInPlace_.contains(path))
        return notices_.note(path, false,
                             QStringLiteral("the damaged file there could not be renamed aside"));
    QString error;
    const bool saved = SaveList(path, list, gate_, &error);
    return notices_.note(path, saved, error);
}

} // namespace lumora
