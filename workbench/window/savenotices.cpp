/*
 * Remembers in failing_ the files whose latest noted save failed, and shows a message only when a
 * file enters that set. The sequence failure, failure, success, failure thus shows two messages.
 */
#include "workbench/window/savenotices.h"

#include "common/usermessages.h"

#include <QDir>
#include <cstdio>

namespace lumora {

QString SaveNotices::FailureText(const QString& file, const QString& reason) {
    // Both values go into one arg() call, so a "%2" within the path is not replaced by the reason.
    return QStringLiteral(
               "Unable to save \"%1\": %2.\nThe changes are kept and saved again with the next change.    ")
        .arg(QDir::toNativeSeparators(file), reason);
}

bool SaveNotices::note(const QString& file, bool saved, const QString& reason) {
    if (saved) {
        failing_.remove(file);
        return true;
    }
    std::fprintf(stderr, "kvt: unable to save %s: %s\n", qPrintable(file), qPrintable(reason));
    if (!failing_.contains(file)) {
        failing_.insert(file);
        messages_.error(FailureText(file, reason));
    }
    return false;
}

} // namespace lumora
