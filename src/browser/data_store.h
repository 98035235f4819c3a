#pragma once
// The settings tree of the register browser: an ordered tree of named nodes with optional text
// values, kept on disk as an XML file of nested "pair" elements (the GUI configuration file).
// Every widget saves into and loads from a node its owner gives it; flags are stored as "True"
// and "False", numbers as their decimal text.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "core/error.h"

namespace tarvic {

class DataStoreException : public error {
  public:
    using error::error;
    TARVIC_ERROR_KIND(DataStoreException)
};

class data_store {
  public:
    using text = std::optional<std::string>;

    explicit data_store(text name = {}, text value = {});
    data_store(const data_store&) = delete;
    data_store& operator=(const data_store&) = delete;

    const text& get_name() const { return name_; }
    void set_name(text name) { name_ = std::move(name); }
    const text& get_value() const { return value_; }
    void set_value(text value) { value_ = std::move(value); }

    // Appends a new child and returns it; the reference stays valid while this node lives.
    data_store& add_child(text name, text value = {});
    data_store& add_child(std::unique_ptr<data_store> child);
    // A new tree of the same names, values and order as this node and everything below it.
    std::unique_ptr<data_store> copy() const;

    // The value of the first child named key, or absent when there is none.
    text get(const std::string& key) const;
    // Sets the value of the first child named key, or appends a new child with it.
    void set(const std::string& key, text value);
    bool contains(const std::string& key) const { return get_child(key) != nullptr; }
    const data_store* get_child(const std::string& key) const;
    data_store* get_child(const std::string& key);
    const std::vector<std::unique_ptr<data_store>>& children() const { return children_; }

    // The tree below and including this node as the file's bytes: ASCII, no declaration, no
    // line breaks, characters outside ASCII as numeric character references. A name or value
    // that the file cannot carry (control characters, bytes that are not UTF-8) fails.
    QByteArray to_xml() const;
    // Replaces this node by the tree that the bytes hold; malformed XML, or a document that is
    // no settings file (see below), leaves it unchanged and fails with a message that says where
    // the document went wrong.
    void from_xml(const QByteArray& xml);

    // Writes the file atomically: a failed write, or a tree that to_xml refuses, leaves the
    // previous file intact.
    void save(const QString& file_name) const;
    // What a settings file may hold. The browser's largest settings, its most tabs with every
    // category shown and every item's write dialog kept, take some 4 MB in under 100 000
    // elements. An element costs about 150 bytes once read, so a file of nothing but tiny
    // elements would take twenty times its size; the element count bounds that.
    static constexpr qint64 largest_file = 16 * 1024 * 1024;
    static constexpr int most_elements = 200'000;
    // No element the browser writes has more than two attributes, nor does its file declare a
    // document type; the XML reader would take time that grows with the square of an element's
    // attributes, and memory for every entity that a declaration names.
    static constexpr int most_attributes = 16;
    // The file is ASCII or UTF-8, declared under any name that the reader takes for either. One
    // in another encoding, whether by its declaration, its byte-order mark or its zero bytes
    // (UTF-16 or UTF-32), is refused unread, named in the message: the limits above are checked
    // on the bytes as they stand, and the reader would read them as other text. Comments, CDATA
    // sections and processing instructions count nothing.

    // Reads the file; a missing, unreadable, malformed or larger file, or one that holds more than
    // the above, fails before this node is touched.
    void load(const QString& file_name);

  private:
    void take_from(data_store& other);

    text name_;
    text value_;
    std::vector<std::unique_ptr<data_store>> children_;
};

}  // namespace tarvic
