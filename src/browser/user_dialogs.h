#pragma once
// The questions the program's windows put to the user: a file to save to, a file to open, and a
// message to acknowledge. Every window asks through this one layer, so that the files chosen
// follow the same rules everywhere and a test answers in place of a person; standard() asks with
// Qt's own dialogs.

#include <QString>
#include <functional>

class QWidget;

namespace tarvic {

struct user_dialogs {
    // A save dialog as the person left it: the name typed or picked (empty when cancelled) and
    // the filter chosen (empty stands for the first of the list).
    struct save_answer {
        QString file;
        QString filter;
    };
    // Whether the save dialog asks before an existing file is chosen (not when the file is to be
    // added to, as a database is).
    enum class overwrite { ask, no_question };
    // How a typed extension that a filter names is written: as typed ("Dump.TXT"), or as the
    // filter writes it, for a reader that takes it only so ("mine.CSV" is "mine.csv" for the
    // logger).
    enum class extension_case { as_typed, as_filter };

    // The person's side of each question, which a test replaces. `filters` is a list of name
    // filters separated by ";;", such as "CSV (*.csv);;SQLite Table (*.sqlite)"; a save dialog
    // opens with the filter that suggested_filter() gives.
    std::function<save_answer(QWidget* parent, const QString& title, const QString& suggested,
                              const QString& filters, overwrite question, extension_case spelling)>
        choose_save_file;
    std::function<QString(QWidget* parent, const QString& title, const QString& folder,
                          const QString& filters)>
        choose_open_file;
    std::function<void(QWidget* parent, const QString& title, const QString& text)> show_warning;
    std::function<void(QWidget* parent, const QString& title, const QString& text)>
        show_information;

    // The file to save to, from a dialog that starts at `suggested`; empty when cancelled; named
    // as saved_file_name() names the answer, so that the dialog that opens the file again lists
    // it.
    QString save_file_name(QWidget* parent, const QString& title, const QString& suggested,
                           const QString& filters, overwrite question = overwrite::ask,
                           extension_case spelling = extension_case::as_typed) const;
    // The file chosen in an open dialog that starts in `folder`; empty when cancelled.
    QString open_file_name(QWidget* parent, const QString& title, const QString& folder,
                           const QString& filters) const;
    // A message that something the user asked for did not happen, and why. It does not wait for
    // the user: the program goes on while the message is shown.
    void warn(QWidget* parent, const QString& title, const QString& text) const;
    // A message that something the user asked for waits, or is done after waiting. Like a
    // warning, it does not wait for the user.
    void inform(QWidget* parent, const QString& title, const QString& text) const;

    // Qt's file dialogs and message boxes.
    static user_dialogs standard();
};

// The extension that a name filter gives its files, with its dot: ".txt" for "Text Files
// (*.txt)"; empty for a filter that names no single extension, such as "All files (*.*)".
QString filter_extension(const QString& filter);

// The filter of `filters` that names the extension of the suggested file, in capitals or not
// ("SQLite Table (*.sqlite)" for "/x/log.sqlite"), with which a save dialog opens; empty where
// none does, and the dialog opens with its first.
QString suggested_filter(const QString& suggested, const QString& filters);

// The file that a save dialog's answer stands for. Trailing dots and blanks of the name go
// ("run. " is "run"); the name keeps its own extension when one of `filters` names it, in capitals
// or not ("Dump.TXT" with "Text Files (*.txt)"), written as `spelling` says ("run2.CSV" is
// "run2.csv" as the filter writes it). Otherwise the name takes the chosen filter's extension, the
// first filter's when `chosen` is empty: "run_4.2V" is "run_4.2V.csv", as "2V" is no extension
// that the dialog offers. A filter without a single extension ("All files (*.*)") adds none. The
// same name comes back unchanged.
QString saved_file_name(
    const QString& typed, const QString& chosen, const QString& filters,
    user_dialogs::extension_case spelling = user_dialogs::extension_case::as_typed);

}  // namespace tarvic
