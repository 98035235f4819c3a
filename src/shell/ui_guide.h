#pragma once
// The help window: the program's help text, read once from the help text file beside the program.

#include "shell/shell_dialog.h"

class QTextBrowser;

namespace tarvic {

class Ui_Guide : public shell_dialog {
    Q_OBJECT
  public:
    explicit Ui_Guide(QWidget* parent = nullptr);

    // The help text is a few pages; a larger file in its place is not read.
    static constexpr qint64 largest_help_file = 1024 * 1024;

    // Shows the whole file (UTF-8) as plain text, from its top. Of a file that cannot be read, or
    // is larger than largest_help_file, the window and the console say which file it is and why.
    void get_help_file_text(const QString& path);

    QTextBrowser* textBrowser = nullptr;
};

}  // namespace tarvic
