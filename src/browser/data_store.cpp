#include "browser/data_store.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "browser/user_file.h"

namespace tarvic {

namespace {

const QString element_name = QStringLiteral("pair");

// The text of a name or value, every character kept. QString::fromStdString would take a
// leading U+FEFF for a byte-order mark and drop it, yet here it is the text's own first
// character, which a loaded file can hold (as "&#65279;" or as its bytes) and must save again.
QString whole_text(const std::string& s) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                    QStringConverter::Flag::Stateless);
    return utf8.decode(s);
}

// The writer silently drops what XML cannot carry (most control characters) and the conversion
// to QString replaces bytes that are not UTF-8, so such a text would come back changed. It is
// refused before anything is written instead.
QString savable(const std::string& s) {
    const QString text = whole_text(s);
    if (text.toStdString() != s) {
        throw DataStoreException("Cannot save the text \"" + text.toStdString() +
                                 "\": it holds bytes that are not UTF-8");
    }
    for (const QChar c : text) {
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') {
            QString shown = text;
            shown.replace(c, u'?');
            throw DataStoreException(
                QStringLiteral("Cannot save the text \"%1\": it holds the control character %2")
                    .arg(shown, QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')))
                    .toStdString());
        }
    }
    return text;
}

void write_node(QXmlStreamWriter& out, const data_store& node) {
    out.writeStartElement(element_name);
    if (node.get_name()) {
        out.writeAttribute(QStringLiteral("name"), savable(*node.get_name()));
    }
    if (node.get_value() && !node.get_value()->empty()) {
        out.writeAttribute(QStringLiteral("value"), savable(*node.get_value()));
    }
    for (const auto& child : node.children()) {
        write_node(out, *child);
    }
    out.writeEndElement();
}

// The writer emits UTF-8; the file is kept to ASCII by turning every other character into a
// numeric character reference, which is valid wherever such characters can stand (attributes).
QByteArray ascii_with_references(const QString& xml) {
    QByteArray bytes;
    bytes.reserve(xml.size());
    for (char32_t code : xml.toUcs4()) {
        if (code < 0x80) {
            bytes.append(static_cast<char>(code));
        } else {
            bytes.append("&#" + QByteArray::number(static_cast<uint>(code)) + ";");
        }
    }
    return bytes;
}

data_store::text attribute(const QXmlStreamAttributes& attributes, const char* key) {
    const QString k = QString::fromLatin1(key);
    if (!attributes.hasAttribute(k)) {
        return std::nullopt;
    }
    return attributes.value(k).toString().toStdString();
}

DataStoreException not_a_settings_file(const QString& fault, qint64 line, qint64 column) {
    return DataStoreException(QStringLiteral("Not a valid settings file: %1 (line %2, column %3)")
                                  .arg(fault)
                                  .arg(line)
                                  .arg(column)
                                  .toStdString());
}

DataStoreException not_a_settings_file(const QString& fault, const QByteArray& xml,
                                       qsizetype offset) {
    const QByteArrayView before = QByteArrayView(xml).first(offset);
    const qsizetype line_start = before.lastIndexOf('\n') + 1;
    return not_a_settings_file(fault, before.count('\n') + 1, offset - line_start + 1);
}

// The checks below read the bytes as ASCII or UTF-8, the encodings of settings files, in which
// every markup character is a byte of its own. The reader would take a file for UTF-16 or UTF-32
// (a Windows editor's "Unicode" is UTF-16) by its byte-order mark, or by the zero bytes around
// its first character; such a file is named, so that the user knows how to mend it.
const char* other_unicode_form(QByteArrayView xml) {
    const auto at = [&](qsizetype i) { return i < xml.size() ? static_cast<uchar>(xml[i]) : -1; };
    const auto ascii = [&](qsizetype i) { return at(i) > 0 && at(i) < 0x80; };
    if (xml.startsWith(QByteArrayView("\0\0\xfe\xff", 4)) ||
        xml.startsWith(QByteArrayView("\xff\xfe\0\0", 4)) ||
        (at(0) == 0 && at(1) == 0 && at(2) == 0 && ascii(3)) ||
        (ascii(0) && at(1) == 0 && at(2) == 0 && at(3) == 0)) {
        return "UTF-32";
    }
    if (xml.startsWith("\xfe\xff") || xml.startsWith("\xff\xfe") || (at(0) == 0 && ascii(1)) ||
        (ascii(0) && at(1) == 0)) {
        return "UTF-16";
    }
    return nullptr;
}

void check_text_encoding(const QByteArray& xml) {
    if (const char* form = other_unicode_form(xml)) {
        throw not_a_settings_file(
            QStringLiteral("%1 text; save the file as UTF-8").arg(QLatin1String(form)), xml, 0);
    }
    if (const qsizetype nul = xml.indexOf('\0'); nul >= 0) {
        throw not_a_settings_file(
            QStringLiteral("a NUL byte, which ASCII and UTF-8 text never holds"), xml, nul);
    }
}

bool is_xml_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One past the first `end` at or after `from`, or the end of the document.
qsizetype past(QByteArrayView xml, qsizetype from, QByteArrayView end) {
    const qsizetype found = xml.indexOf(end, from);
    return found < 0 ? xml.size() : found + end.size();
}

// One past the tag that starts with the '<' at `start`: its '>', or the next '<', where the
// reader stops as no '<' may stand inside a tag. The '=' signs outside quoted values count its
// attributes.
qsizetype checked_tag_end(const QByteArray& xml, qsizetype start) {
    char quote = 0;
    int attributes = 0;
    for (qsizetype i = start + 1; i < xml.size(); ++i) {
        const char c = xml[i];
        if (c == '<') {
            return i;
        }
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        } else if (c == '=' && ++attributes > data_store::most_attributes) {
            throw not_a_settings_file(QStringLiteral("an element with more than %1 attributes")
                                          .arg(data_store::most_attributes),
                                      xml, start);
        }
    }
    return xml.size();
}

// Whether the reader, told that the document is in the encoding `name`, reads the bytes as they
// stand: as UTF-8 or ASCII. The reader asks Qt's decoder for the name, which takes many spellings
// and aliases ("utf8", "UTF_8", "ANSI_X3.4-1968"), so the same decoder is asked here. An ASCII
// decoder answers to its own name (some decoders have none); a UTF-8 one is known by what it
// makes of text that only UTF-8 reads so, which also finds the system's encoding ("Locale") where
// that is UTF-8.
bool is_ascii_or_utf8(QByteArrayView name) {
    QStringDecoder decoder(name.toByteArray().constData());
    if (!decoder.isValid()) {
        return false;
    }
    if (qstrcmp(decoder.name(), "US-ASCII") == 0) {
        return true;
    }
    const QByteArray only_utf8 = "\xc2\xb5\xe2\x82\xac\xf0\x9f\x94\x8b";  // µ€🔋
    return decoder.decode(only_utf8) == QString::fromUtf8(only_utf8);
}

// The declaration's encoding, which the reader would switch to for the rest of the bytes, must
// be one of those. Every place where "encoding" stands followed by an '=' and a quoted value
// counts: the reader takes the last of several, and expands character references in it.
void check_declared_encodings(const QByteArray& xml, qsizetype start, qsizetype end) {
    const QByteArrayView declaration = QByteArrayView(xml).first(end);
    for (qsizetype at = declaration.indexOf("encoding", start); at >= 0;
         at = declaration.indexOf("encoding", at + 1)) {
        qsizetype i = at + 8;
        while (i < end && is_xml_white_space(xml[i])) {
            ++i;
        }
        if (i == end || xml[i] != '=') {
            continue;
        }
        do {
            ++i;
        } while (i < end && is_xml_white_space(xml[i]));
        if (i == end || (xml[i] != '"' && xml[i] != '\'')) {
            continue;
        }
        const qsizetype close = declaration.indexOf(xml[i], i + 1);
        const QByteArrayView name = declaration.sliced(i + 1, (close < 0 ? end : close) - i - 1);
        if (!is_ascii_or_utf8(name)) {
            throw not_a_settings_file(QStringLiteral("it declares the encoding \"%1\"; save the "
                                                     "file as UTF-8")
                                          .arg(shown_text(QString::fromUtf8(name))),
                                      xml, i + 1);
        }
    }
}

// The XML declaration, which the reader takes only at the very start of the document, after
// a byte-order mark if there is one.
qsizetype declaration_start(const QByteArray& xml) {
    const qsizetype start = xml.startsWith("\xef\xbb\xbf") ? 3 : 0;
    const QByteArrayView rest = QByteArrayView(xml).sliced(start);
    const bool declared = rest.startsWith("<?xml") &&
                          (rest.size() == 5 || is_xml_white_space(rest[5]) || rest[5] == '?');
    return declared ? start : -1;
}

// One past the markup that starts with the '<' at `start`. Comments, CDATA sections and
// processing instructions end where the reader ends them (a comment at its first "--", which
// must be followed by '>'), and nothing in them is markup; any other "<!" declares a document
// type.
qsizetype checked_markup_end(const QByteArray& xml, qsizetype start) {
    const QByteArrayView rest = QByteArrayView(xml).sliced(start);
    if (rest.startsWith("<!--")) {
        return past(xml, start + 4, "--");
    }
    if (rest.startsWith("<![CDATA[")) {
        return past(xml, start + 9, "]]>");
    }
    if (rest.startsWith("<?")) {
        return past(xml, start + 2, "?>");
    }
    if (rest.startsWith("<!")) {
        throw not_a_settings_file(QStringLiteral("a document type declaration"), xml, start);
    }
    return checked_tag_end(xml, start);
}

// Checks what the reader would pay for before it runs, in one pass over the bytes: time that
// grows with the square of an element's attributes, memory for every entity that a document
// type declares, and bytes read as some other text than the checks see.
void check_markup(const QByteArray& xml) {
    check_text_encoding(xml);
    qsizetype next = 0;
    if (const qsizetype start = declaration_start(xml); start >= 0) {
        next = checked_tag_end(xml, start);
        check_declared_encodings(xml, start, next);
    }
    for (next = xml.indexOf('<', next); next >= 0; next = xml.indexOf('<', next)) {
        next = checked_markup_end(xml, next);
    }
}

// The browser's own trees are about a dozen levels deep. A file nested far deeper is no settings
// file, and reading it level by level would exhaust the stack.
constexpr int deepest_level = 256;

// Reads the element the reader stands on, with everything below it; `elements` counts the
// elements read so far.
void read_node(QXmlStreamReader& in, data_store& node, int level, int& elements) {
    if (level > deepest_level) {
        in.raiseError(QStringLiteral("elements nested deeper than %1 levels").arg(deepest_level));
        return;
    }
    if (++elements > data_store::most_elements) {
        in.raiseError(QStringLiteral("more than %1 elements, more than the browser's settings "
                                     "ever hold")
                          .arg(data_store::most_elements));
        return;
    }
    node.set_name(attribute(in.attributes(), "name"));
    node.set_value(attribute(in.attributes(), "value"));
    while (in.readNextStartElement()) {
        read_node(in, node.add_child(std::nullopt), level + 1, elements);
    }
}

}  // namespace

data_store::data_store(text name, text value) : name_(std::move(name)), value_(std::move(value)) {}

data_store& data_store::add_child(text name, text value) {
    return add_child(std::make_unique<data_store>(std::move(name), std::move(value)));
}

data_store& data_store::add_child(std::unique_ptr<data_store> child) {
    children_.push_back(std::move(child));
    return *children_.back();
}

std::unique_ptr<data_store> data_store::copy() const {
    auto same = std::make_unique<data_store>(name_, value_);
    for (const auto& child : children_) {
        same->add_child(child->copy());
    }
    return same;
}

data_store::text data_store::get(const std::string& key) const {
    const data_store* child = get_child(key);
    return child ? child->get_value() : std::nullopt;
}

void data_store::set(const std::string& key, text value) {
    if (data_store* child = get_child(key)) {
        child->set_value(std::move(value));
    } else {
        add_child(key, std::move(value));
    }
}

const data_store* data_store::get_child(const std::string& key) const {
    for (const auto& child : children_) {
        if (child->get_name() == key) {
            return child.get();
        }
    }
    return nullptr;
}

data_store* data_store::get_child(const std::string& key) {
    return const_cast<data_store*>(std::as_const(*this).get_child(key));
}

QByteArray data_store::to_xml() const {
    QString xml;
    QXmlStreamWriter out(&xml);
    write_node(out, *this);
    return ascii_with_references(xml);
}

void data_store::from_xml(const QByteArray& xml) {
    check_markup(xml);
    QXmlStreamReader in(xml);
    // Settings files use no namespaces; resolving them would search every declaration in scope
    // for each name.
    in.setNamespaceProcessing(false);
    data_store parsed;
    int elements = 0;
    if (in.readNextStartElement()) {
        read_node(in, parsed, 1, elements);
    }
    while (!in.atEnd() && !in.hasError()) {
        in.readNext();
    }
    if (in.hasError()) {
        throw not_a_settings_file(in.errorString(), in.lineNumber(), in.columnNumber());
    }
    take_from(parsed);
}

void data_store::save(const QString& file_name) const {
    QSaveFile file(file_name);
    if (!file.open(QIODevice::WriteOnly) || file.write(to_xml()) < 0 || !commit_whole(file)) {
        throw DataStoreException(
            QStringLiteral("Cannot write %1: %2").arg(file_name, file.errorString()).toStdString());
    }
}

void data_store::load(const QString& file_name) {
    QByteArray content;
    try {
        content = read_user_file(file_name, largest_file);
    } catch (const user_file_error& failure) {
        throw DataStoreException(failure.what());
    }
    try {
        from_xml(content);
    } catch (const DataStoreException& e) {
        throw DataStoreException(file_name.toStdString() + ": " + e.what());
    }
}

void data_store::take_from(data_store& other) {
    name_ = std::move(other.name_);
    value_ = std::move(other.value_);
    children_ = std::move(other.children_);
}

}  // namespace tarvic
