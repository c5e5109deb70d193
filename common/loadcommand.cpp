/*
 * Turns a load command into separator-terminated text and back, and checks a command's key and
 * folder before use. Both directions walk kLoadCommandFields, so the order of that table is the
 * format: changing it on one side alone would put values into the wrong fields.
 */
#include "common/loadcommand.h"

#include "common/recordkey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringBuilder>

namespace lumora {

QByteArray EncodeLoadCommand(const LoadCommand& command) {
    const QByteArrayView separator(kCommandSeparator, kCommandSeparatorWidth);
    QByteArray text;
    for (const auto field : kLoadCommandFields) {
        const QByteArray& value = command.*field;
        if (value.contains(separator))
            return {};
        text += value;
        text += separator;
    }
    return text;
}

void DecodeLoadCommand(QByteArrayView text, LoadCommand& command) {
    const QByteArrayView separator(kCommandSeparator, kCommandSeparatorWidth);
    qsizetype from = 0;
    for (const auto field : kLoadCommandFields) {
        // An empty field still counts: "u" followed by two separators sets url to "u" and
        // proxyUser to empty, then the third search fails and the remaining fields stay as they
        // were.
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0)
            return;
        command.*field = text.sliced(from, at - from).toByteArray();
        from = at + kCommandSeparatorWidth;
    }
}

bool IsFolderInsideProjects(const QString& folder, const QString& projectsFolder) {
    if (folder.isEmpty() || folder.contains(QChar(0)) || !QDir::isAbsolutePath(folder))
        return false;
    const QFileInfo info(folder);
    const QString resolved = info.canonicalFilePath();
    const QString projects = QFileInfo(projectsFolder).canonicalFilePath();
    if (resolved.isEmpty() || projects.isEmpty() || !QFileInfo(resolved).isDir())
        return false;
    // The closing slash keeps siblings out: /d/Projects2 starts with /d/Projects but not with
    // /d/Projects/. The projects folder itself is shorter than the prefix and fails too.
    const QString prefix = projects.endsWith(QLatin1Char('/')) ? projects : projects % QLatin1Char('/');
    return resolved.size() > prefix.size() && resolved.startsWith(prefix);
}

bool IsSafeLoadCommand(const LoadCommand& command, const QString& projectsFolder) {
    return IsRecordKey(command.urlKey) &&
           IsFolderInsideProjects(QFile::decodeName(command.projectFolder), projectsFolder);
}

} // namespace lumora
