#pragma once
// The questions the shell's windows put to the user: a file to save to, a file to open, and a
// message to acknowledge. The windows ask through these so that a test answers in place of a
// person; by default they are Qt's own modal dialogs.

#include <QString>
#include <functional>

class QWidget;

namespace tarvic {

struct user_dialogs {
    // The file chosen in a save dialog that starts at `suggested`; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& suggested,
                          const QString& filter)>
        save_file_name;
    // The file chosen in an open dialog that starts in `folder`; empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& folder,
                          const QString& filter)>
        open_file_name;
    // A message that something the user asked for did not happen, and why.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> warn;

    // Qt's file dialogs and message box.
    static user_dialogs standard();
};

}  // namespace tarvic
