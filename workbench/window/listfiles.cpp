#include "workbench/window/listfiles.h"

#include "common/usermessages.h"
#include "workbench/window/savenotices.h"

#include <QDir>

namespace lumora {

QString ListFiles::DamagedText(const QString& path, const ListOpening& opening) {
    const QString file = QDir::toNativeSeparators(path);
    if (opening.damagedCopy.isEmpty())
        return QStringLiteral(
                   "The file \"%1\" is damaged (%2).\nIt is left as it is, and nothing is saved over "
                   "it.    ")
            .arg(file, opening.reason);
    return QStringLiteral(
               "The file \"%1\" is damaged (%2).\nIt was kept as \"%3\"; %4 whole records could be "
               "read from it.    ")
        .arg(file, opening.reason, QDir::toNativeSeparators(opening.damagedCopy))
        .arg(opening.recovered);
}

void ListFiles::open(const QString& path, RecordList& list) {
    const ListOpening opening = OpenList(path, list, gate_);
    if (!opening.damaged())
        return;
    if (opening.damagedCopy.isEmpty())
        keptInPlace_.insert(path);
    messages_.error(DamagedText(path, opening));
}

bool ListFiles::mayWrite(const QString& path) {
    if (!keptInPlace_.contains(path))
        return true;
    return notices_.note(path, false, QStringLiteral("the damaged file there could not be renamed aside"));
}

void ListFiles::noteSaved(const QString& path, bool saved, const QString& error) {
    notices_.note(path, saved, error);
}

bool ListFiles::save(const QString& path, const RecordList& list) {
    if (!mayWrite(path))
        return false;
    QString error;
    const bool saved = SaveList(path, list, gate_, &error);
    return notices_.note(path, saved, error);
}

} // namespace lumora
