#include "common/shellopen.h"

#include "common/urltext.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace lumora {
namespace {

constexpr int kQueryTimeoutMs = 5000;

const QLatin1String kDesktopEntryGroup("[Desktop Entry]");
const QLatin1String kDesktopSuffix(".desktop");

// A name xdg-mime may answer with; anything that could climb out of applications/ is refused.
bool IsDesktopEntryName(const QString& name) {
    return name.endsWith(kDesktopSuffix) && !name.startsWith(u'.') && !name.contains(u'/') &&
           !name.contains(u'\0');
}

// A desktop file id "vendor-app.desktop" names applications/vendor-app.desktop or, for an entry
// kept in a sub-folder, applications/vendor/app.desktop.
QString FindEntryFile(const QString& folder, const QString& name) {
    const QString direct = folder + u'/' + name;
    if (QFileInfo(direct).isFile())
        return direct;
    for (qsizetype dash = name.indexOf(u'-'); dash > 0; dash = name.indexOf(u'-', dash + 1)) {
        const QString subFolder = folder + u'/' + name.left(dash);
        if (!QFileInfo(subFolder).isDir())
            continue;
        const QString found = FindEntryFile(subFolder, name.mid(dash + 1));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// The escapes of a string value: \s, \n, \t, \r and \\.
QString UnescapeValue(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else if (next == u'\\')
            out += u'\\';
        else
            out += u'\\' + QString(next);
    }
    return out;
}

// The value of the Exec key in the [Desktop Entry] group, escapes undone; empty when missing.
QString ReadExecValue(const QString& entryFile) {
    QFile file(entryFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    bool inEntryGroup = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inEntryGroup = line == kDesktopEntryGroup;
            continue;
        }
        if (!inEntryGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || QStringView(line).left(equals).trimmed() != QLatin1String("Exec"))
            continue;
        return UnescapeValue(line.mid(equals + 1).trimmed());
    }
    return {};
}

// Programs that only start another program named by their own arguments (a sandbox, an
// environment, a shell): handed an address as their one argument they would try to run it, so an
// entry that starts with one of them counts as no program, and the desktop's default action opens
// the address instead.
bool IsLauncher(const QString& program) {
    static const QStringList launchers{
        QStringLiteral("env"),  QStringLiteral("flatpak"),    QStringLiteral("snap"),
        QStringLiteral("sh"),   QStringLiteral("bash"),       QStringLiteral("dash"),
        QStringLiteral("zsh"),  QStringLiteral("gtk-launch"), QStringLiteral("xdg-open"),
        QStringLiteral("exec"), QStringLiteral("nice"),       QStringLiteral("firejail")};
    return launchers.contains(QFileInfo(program).fileName());
}

QString ProgramPath(const QString& program) {
    if (program.isEmpty() || program.startsWith(u'%') || IsLauncher(program))
        return {};
    if (program.contains(u'/') && !QDir::isAbsolutePath(program))
        return {};
    return QStandardPaths::findExecutable(program);
}

bool StartDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

bool OpenWithDesktop(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

// An address with a known scheme is taken as written; a path or a bare host name is read the way
// an address bar reads it.
QUrl TargetUrl(const QString& target) {
    if (!UrlSchemePrefix(target).isEmpty())
        return QUrl(target, QUrl::TolerantMode);
    return QUrl::fromUserInput(target);
}

} // namespace

QString QueryXdgMimeDefault(const QString& mimeType) {
    QProcess process;
    process.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType},
                  QIODevice::ReadOnly);
    if (!process.waitForFinished(kQueryTimeoutMs)) {
        process.kill();
        process.waitForFinished(kQueryTimeoutMs);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

QStringList DesktopDataFolders() {
    QStringList folders;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    folders << home;
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& folder : dirs.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    }
    return folders;
}

// Arguments are separated by spaces; a quoted argument runs to the next unescaped double quote,
// and inside it a backslash takes the next character literally.
QString ExecProgram(const QString& execValue) {
    const QString value = execValue.trimmed();
    if (!value.startsWith(u'"'))
        return value.section(u' ', 0, 0);
    QString program;
    for (qsizetype i = 1; i < value.size(); ++i) {
        if (value[i] == u'"')
            return program;
        if (value[i] == u'\\' && i + 1 < value.size())
            ++i;
        program += value[i];
    }
    return {}; // The closing quote is missing.
}

QString DesktopEntryProgram(const QString& entryName, const QStringList& dataFolders) {
    if (!IsDesktopEntryName(entryName))
        return {};
    for (const QString& folder : dataFolders) {
        const QString entryFile = FindEntryFile(folder + QStringLiteral("/applications"), entryName);
        if (!entryFile.isEmpty())
            return ProgramPath(ExecProgram(ReadExecValue(entryFile)));
    }
    return {};
}

QString FindAssociatedProgram(const QString& extension) {
    return FindAssociatedProgram(extension, QueryXdgMimeDefault, DesktopDataFolders());
}

QString MimeTypeOfExtension(const QString& extension) {
    if (extension.isEmpty())
        return {};
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("abc.") + extension, QMimeDatabase::MatchExtension);
    if (!mime.isValid() || mime.isDefault())
        return {};
    return mime.name();
}

QString FindAssociatedProgram(const QString& extension, const DefaultEntryQuery& queryDefault,
                              const QStringList& dataFolders) {
    const QString mimeType = MimeTypeOfExtension(extension);
    if (mimeType.isEmpty())
        return {};
    return DesktopEntryProgram(queryDefault(mimeType), dataFolders);
}

void OpenWithShell(const QString& program, const QString& target) {
    OpenWithShell(program, target, StartDetached, OpenWithDesktop);
}

void OpenWithShell(const QString& program, const QString& target, const DetachedStarter& start,
                   const UrlOpener& openUrl) {
    if (target.isEmpty() || target.startsWith(u'-'))
        return;
    if (program.isEmpty()) {
        openUrl(TargetUrl(target));
        return;
    }
    start(program, {target});
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace lumora
