#include "browser/dump_file.h"

#include <QSaveFile>
#include "browser/user_file.h"

namespace tarvic {

std::string dump_text(const channel_data_map& data) {
    std::string text;
    // std::map orders its keys by char_traits<char>, which compares bytes as unsigned: that is
    // the character order the file promises.
    for (const auto& [name, v] : data) {
        text += name + ": " + to_text(v) + "\r\n";
    }
    return text;
}

void write_dump_file(const QString& path, const channel_data_map& data) {
    const std::string text = dump_text(data);
    QSaveFile file(path);
    const auto fail = [&path, &file] {
        throw dump_file_error("Could not write the dump file " + path.toStdString() + ": " +
                              file.errorString().toStdString());
    };
    if (!file.open(QIODevice::WriteOnly)) {
        fail();
    }
    if (file.write(text.data(), static_cast<qint64>(text.size())) !=
        static_cast<qint64>(text.size())) {
        file.cancelWriting();
        fail();
    }
    if (!commit_whole(file)) {
        fail();
    }
}

}  // namespace tarvic
