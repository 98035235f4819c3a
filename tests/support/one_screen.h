#pragma once
// Headless test programs that open their windows on a screen of a given size: the offscreen
// platform reads its screens from a file when the application starts, so this runs before the
// QApplication is built.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace tarvic::testing {

// Makes the offscreen platform show one screen of `width` x `height`, described in a file in
// `folder` (which must outlive the application's start); false when the file cannot be written.
inline bool use_one_offscreen_screen(const QTemporaryDir& folder, int width, int height) {
    const QString screens = folder.filePath("screens.json");
    QFile file(screens);
    const QByteArray description = QString(R"({"screens": [{"name": "only", "x": 0, "y": 0, )"
                                           R"("width": %1, "height": %2}]})")
                                       .arg(width)
                                       .arg(height)
                                       .toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(description) != description.size()) {
        return false;
    }
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toLocal8Bit());
    return true;
}

}  // namespace tarvic::testing
