#pragma once
// Google Test prints a QString or QByteArray in a failed assertion as the raw bytes of its
// characters ("{ 2-byte object <73-00>, ... }"). These printers show them as quoted text, escaped
// like a C++ literal, so that a failure reads as what was compared. Every test program is compiled
// with this header included first (tarvic_add_test); a program built without Qt gets nothing.

#if __has_include(<QString>)

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <ostream>

namespace tarvic::test_printing {

// The escape of a quote, a backslash or a control character of ASCII; null for the others.
inline const char* ascii_escape(char32_t c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return nullptr;
    }
}

inline bool is_visible_ascii(char32_t c) {
    return c >= 0x20 && c < 0x7f;
}

// `c` as `format` writes it in hex ("\\x%02X", "\\u%04X", "\\U%08X").
inline void print_hex_escape(char32_t c, const char* format, std::ostream& out) {
    char escape[16];
    std::snprintf(escape, sizeof escape, format, static_cast<unsigned>(c));
    out << escape;
}

}  // namespace tarvic::test_printing

// Bytes need not be text of any encoding: every byte outside visible ASCII is escaped.
inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    using namespace tarvic::test_printing;
    *out << '"';
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (const char* escape = ascii_escape(c)) {
            *out << escape;
        } else if (is_visible_ascii(c)) {
            *out << byte;
        } else {
            print_hex_escape(c, "\\x%02X", *out);
        }
    }
    *out << '"';
}

// Printable characters beyond ASCII stand as they are (in UTF-8); what cannot be seen (controls,
// format characters, a lone surrogate) is escaped by its code point.
inline void PrintTo(const QString& text, std::ostream* out) {
    using namespace tarvic::test_printing;
    *out << '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (const char* escape = ascii_escape(c)) {
            *out << escape;
        } else if (is_visible_ascii(c) || (c >= 0x80 && !QChar::isSurrogate(c) && QChar::isPrint(c))) {
            *out << QString::fromUcs4(&c, 1).toStdString();
        } else {
            print_hex_escape(c, c > 0xFFFF ? "\\U%08X" : "\\u%04X", *out);
        }
    }
    *out << '"';
}

#endif
