/*
 * Builds a window holding one text browser and fills it with the help file's text when asked; when
 * the file cannot be read, both the window and the console show the path and the reason.
 */
#include "shell/ui_guide.h"

#include <QDir>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "browser/user_file.h"
#include "core/console.h"

namespace tarvic {

Ui_Guide::Ui_Guide(QWidget* parent) : shell_dialog(parent) {
    setWindowTitle("Help Guide");
    auto* layout = new QVBoxLayout(this);
    textBrowser = new QTextBrowser(this);
    textBrowser->setObjectName("textBrowser");
    layout->addWidget(textBrowser);
}

void Ui_Guide::get_help_file_text(const QString& path) {
    try {
        // The size limit goes to the reader, so a file that is too large fails through the same
        // catch as one that cannot be opened.
        textBrowser->setPlainText(QString::fromUtf8(read_user_file(path, largest_help_file)));
    } catch (const user_file_error& failure) {
        const QString said =
            "Cannot read the help text " + QDir::toNativeSeparators(path) + ": " + failure.reason();
        textBrowser->setPlainText(said);
        console::print(said.toStdString());
    }
}

}  // namespace tarvic
