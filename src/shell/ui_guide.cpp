#include "shell/ui_guide.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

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
    QFile file(path);
    const auto unreadable = [&] {
        console::print("Cannot read the help text " + path.toStdString() + ": " +
                       file.errorString().toStdString());
    };
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable();
        return;
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        unreadable();
        return;
    }
    textBrowser->setPlainText(QString::fromUtf8(content));
}

}  // namespace tarvic
