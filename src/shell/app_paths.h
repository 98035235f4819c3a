#pragma once
// Every folder and file the application reads or writes, decided once in main() and passed in.
// Nothing else in the program reads environment variables or names literal paths.

#include <QString>

namespace tarvic {

struct AppPaths {
    QString install_dir;   // the help text and the firmware programming tool
    QString program_dir;   // the program's own folder, where the build installs the help text
    QString saves_dir;     // saves/board_settings, saves/log_settings
    QString dump_dir;      // the first folder that the dump dialogs suggest
    QString data_log_dir;  // the folder of the data logger's default output file

    QString board_settings_dir() const { return saves_dir + "/board_settings"; }
    QString board_settings_file() const { return board_settings_dir() + "/last.brd_settings"; }
    QString log_settings_dir() const { return saves_dir + "/log_settings"; }
    // The install folder's help text; where that folder holds none (a TARVIC_HOME that keeps
    // only what the program saves), the one beside the program.
    QString help_file() const;
    QString programming_dir() const { return install_dir + "/ProgrammingFiles"; }
    // The board's firmware programming tool, which "Program Default Firmware" starts.
    QString programming_tool() const;

    // An image, scene or text compiled into the program, by its relative path
    // ("images/OrvaneInc.png").
    static QString resource(const QString& relative) { return ":/" + relative; }

    // The paths for this machine. `tarvic_home` (TARVIC_HOME) puts everything below one folder
    // (tests, demos, portable installs); otherwise Windows uses the fixed install folder and the
    // user's Desktop (HOMEPATH, USERPROFILE), other systems the program's own folder and the
    // per-user application data folder. Dumps and logger runs go to the Desktop (under
    // `homepath` and `userprofile` when they are given), or to the home folder when that has no
    // Desktop.
    static AppPaths for_machine(const QString& tarvic_home, const QString& homepath,
                                const QString& userprofile);
};

}  // namespace tarvic
