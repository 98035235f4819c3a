#pragma once
// Settings files written in UTF-7 with every markup character encoded ("<" as "+ADw-"), as no
// editor writes them but a hostile file may: the bytes hold no markup at all until a reader
// decodes them as the file's declaration asks.

#include <QByteArray>
#include <QByteArrayView>

namespace tarvic::test {

// ASCII text in UTF-7: letters, digits, blanks and the few signs that UTF-7 writes directly stay
// as they are, every other character is encoded on its own.
inline QByteArray utf7_encoded(QByteArrayView ascii) {
    constexpr QByteArrayView direct = " '(),-./:?\t\r\n";
    QByteArray encoded;
    for (const char c : ascii) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            direct.contains(c)) {
            encoded += c;
        } else {
            const char utf16[] = {'\0', c};
            encoded += '+' + QByteArray(utf16, 2).toBase64(QByteArray::OmitTrailingEquals) + '-';
        }
    }
    return encoded;
}

// A whole file: the declaration that asks for UTF-7, then the document, encoded.
inline QByteArray utf7_file(QByteArrayView document) {
    return "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + utf7_encoded(document);
}

}  // namespace tarvic::test
