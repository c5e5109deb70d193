#pragma once

#include <QString>

namespace lumora {

// Where the programs and their data live. The program folder holds kvt and qzupdate; the data
// folder holds kvt.ini, Projects/ and TMP/. It is the program folder itself when that is
// writable (a portable install), otherwise $XDG_DATA_HOME/varnel-lumora. An installed program
// folder (cmake --install, the Debian package) carries the file "installed.txt" and always keeps
// the data in $XDG_DATA_HOME/varnel-lumora, even for a user who may write to it (root under /usr,
// anyone under a prefix of their own).
// Paths carry no trailing "/".
struct AppPaths {
    QString programFolder;
    QString dataFolder;

    // Finds the program folder from /proc/self/exe and picks the data folder.
    static AppPaths Locate();
    // The data folder for a given program folder, by the rule above.
    static QString DataFolderFor(const QString& programFolder);
    // Both folders the same: tests and portable installs.
    static AppPaths Portable(const QString& folder) { return {folder, folder}; }

    QString projectsFolder() const { return dataFolder + QStringLiteral("/Projects"); }
    QString projectsFile() const { return projectsFolder() + QStringLiteral("/projects.dat"); }
    QString tmpFolder() const { return dataFolder + QStringLiteral("/TMP"); }
    QString clipFolder() const { return tmpFolder() + QStringLiteral("/Clip"); }
    QString clipFile() const { return clipFolder() + QStringLiteral("/clip.dat"); }
    QString settingsFile() const { return dataFolder + QStringLiteral("/kvt.ini"); }
    QString showErrorsFile() const { return dataFolder + QStringLiteral("/errshow.dbg"); }
    QString instanceLockFile() const { return dataFolder + QStringLiteral("/SHE4.zw069en5w8a.lock"); }
    // The downloaded version list while a check for updates reads it.
    QString versionListCopy() const { return dataFolder + QStringLiteral("/versions.dat"); }
    QString helpFile() const { return programFolder + QStringLiteral("/kvthelp.html"); }
    QString workerProgram() const { return programFolder + QStringLiteral("/qzupdate"); }
    // The mark of an installed program folder.
    static QString InstalledMarkFor(const QString& programFolder) {
        return programFolder + QStringLiteral("/installed.txt");
    }
};

} // namespace lumora
