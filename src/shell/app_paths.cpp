/*
 * Decides the application's folders from the environment texts that main() passes to for_machine.
 * With tarvic_home set, every folder lies under that one folder. Otherwise the install and saves
 * folders follow the platform, and the dump and data-log folders fall back from a Desktop to its
 * home folder. help_file and programming_tool derive their files from the fields afterwards, so
 * they must be called only after the struct is filled.
 */
#include "shell/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvic {

namespace {

// The desktop folder, or the home folder on a machine that has no desktop folder (a server, a
// fresh account), so that the default folders exist.
QString desktop_or_home(const QString& desktop, const QString& home) {
    // A missing path, or one that names a file, counts as having no desktop.
    return QFileInfo(desktop).isDir() ? desktop : home;
}

QString desktop_under(const QString& home) {
    return desktop_or_home(QDir(home).filePath("Desktop"), home);
}

}  // namespace

QString AppPaths::help_file() const {
    const QString installed = install_dir + "/HelpGuide.txt";
    // With no program_dir there is nothing to fall back to, so the installed path is returned even
    // when no file is there.
    if (program_dir.isEmpty() || QFileInfo::exists(installed)) {
        return installed;
    }
    return program_dir + "/HelpGuide.txt";
}

QString AppPaths::programming_tool() const {
#ifdef Q_OS_WIN
    return programming_dir() + "/EVB7315_Programmer.exe";
#else
    return programming_dir() + "/EVB7315_Programmer";
#endif
}

AppPaths AppPaths::for_machine(const QString& tarvic_home, const QString& homepath,
                               const QString& userprofile) {
    AppPaths paths;
    // This needs the QCoreApplication object to exist already.
    paths.program_dir = QCoreApplication::applicationDirPath();
    if (!tarvic_home.isEmpty()) {
        // absolutePath resolves a relative TARVIC_HOME against the working directory at this call,
        // so every folder below it is absolute.
        const QString home = QDir(tarvic_home).absolutePath();
        paths.install_dir = home;
        paths.saves_dir = home + "/saves";
        paths.dump_dir = home;
        paths.data_log_dir = home;
        return paths;
    }
#ifdef Q_OS_WIN
    paths.install_dir = "C:/Program Files (x86)/QLV/Tarvic GUI";
    paths.saves_dir = paths.install_dir + "/saves";
#else
    paths.install_dir = paths.program_dir;
    paths.saves_dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/saves";
#endif
    const QString desktop = desktop_or_home(
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QDir::homePath());
    // When given, homepath is the folder whose Desktop is looked for, replacing the standard
    // desktop. If "/u/Desktop" is no folder, "/u" itself is used.
    paths.dump_dir = homepath.isEmpty() ? desktop : desktop_under(homepath);
    paths.data_log_dir = userprofile.isEmpty() ? desktop : desktop_under(userprofile);
    return paths;
}

}  // namespace tarvic
