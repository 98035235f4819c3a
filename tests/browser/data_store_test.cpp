#include "browser/data_store.h"

#include <QFile>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>
#include "small_disk.h"
#include "utf7.h"

namespace tarvic {
namespace {

QByteArray attribute_list(int count) {
    QByteArray listed;
    for (int i = 1; i <= count; ++i) {
        listed += " a" + QByteArray::number(i) + "=''";
    }
    return listed;
}

const QByteArray tree_xy = "<pair name=\"x\"><pair name=\"y\"/></pair>";

QByteArray utf16(QByteArrayView ascii, bool little_endian) {
    QByteArray bytes;
    for (const char c : ascii) {
        bytes += little_endian ? QByteArray(1, c) + '\0' : '\0' + QByteArray(1, c);
    }
    return bytes;
}

// Each document fails with a message that names the fault, and leaves the tree as it was.
void expect_refused(const std::vector<std::pair<QByteArray, std::string>>& refused) {
    for (const auto& [bad, fault] : refused) {
        data_store root("lab_gui", "kept");
        root.add_child("child");
        const QByteArray before = root.to_xml();
        try {
            root.from_xml(bad);
            ADD_FAILURE() << "accepted " << bad.left(60).toStdString();
        } catch (const DataStoreException& e) {
            EXPECT_NE(std::string(e.what()).find("Not a valid settings file: "), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(fault), std::string::npos) << e.what();
        }
        EXPECT_EQ(root.to_xml(), before);
    }
}

// The tree that a document reads as, as the bytes that it saves.
QByteArray read_back(const QByteArray& xml) {
    data_store root;
    root.from_xml(xml);
    return root.to_xml();
}

TEST(data_store, keys_read_write_and_take_the_first_child_of_a_name) {
    data_store root("root");
    root.set("continuous", "True");
    root.set("continuous", "False");
    root.add_child("continuous", "second");
    EXPECT_EQ(root.children().size(), 2u);
    EXPECT_EQ(root.get("continuous"), "False");
    EXPECT_FALSE(root.get("missing"));
    EXPECT_EQ(root.get_child("missing"), nullptr);
    EXPECT_TRUE(root.contains("continuous"));
}

TEST(data_store, writes_compact_ascii_with_character_references) {
    data_store root("lab_gui");
    root.add_child("zero", "0");
    root.add_child("false", "False");
    root.add_child("empty", "");
    root.add_child("absent");
    root.add_child("odd", "a&b<c>\"d\"\nline 25\u00b0C \u03a9");
    EXPECT_EQ(root.to_xml().toStdString(),
              "<pair name=\"lab_gui\"><pair name=\"zero\" value=\"0\"/>"
              "<pair name=\"false\" value=\"False\"/><pair name=\"empty\"/>"
              "<pair name=\"absent\"/>"
              "<pair name=\"odd\" value=\"a&amp;b&lt;c&gt;&quot;d&quot;&#10;line 25&#176;C "
              "&#937;\"/></pair>");
}

TEST(data_store, round_trips_through_its_file) {
    QTemporaryDir dir;
    const QString file = dir.filePath("default.guicfg");
    data_store root("lab_gui");
    data_store& group = root.add_child("display_group");
    group.set("font_size", "9");
    group.add_child("display_item", "vbat").add_child("display_item", "vbat").set("flash", "True");
    root.add_child("odd", "a&b<\"\n\u00b5A \U0001F50B");
    root.add_child("empty", "");
    root.save(file);

    data_store loaded("stale");
    loaded.add_child("old child");
    loaded.load(file);
    EXPECT_EQ(loaded.to_xml(), root.to_xml());
    EXPECT_EQ(loaded.get("odd"), "a&b<\"\n\u00b5A \U0001F50B");
    EXPECT_FALSE(loaded.get("empty"));
    const data_store* item = loaded.get_child("display_group")->get_child("display_item");
    EXPECT_EQ(item->get_value(), "vbat");
    EXPECT_EQ(item->get_child("display_item")->get("flash"), "True");
}

TEST(data_store, a_bad_file_fails_clearly_and_leaves_the_tree_alone) {
    QTemporaryDir dir;
    data_store root("lab_gui", "kept");
    root.add_child("child");
    const QByteArray before = root.to_xml();

    EXPECT_THROW(root.load(dir.filePath("missing.guicfg")), DataStoreException);
    for (const char* bad : {"", "<pair name=\"x\"><pair></pair>", "<pair name='x'/><pair/>"}) {
        try {
            root.from_xml(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const DataStoreException& e) {
            EXPECT_NE(std::string(e.what()).find("Not a valid settings file"), std::string::npos);
        }
    }
    EXPECT_EQ(root.to_xml(), before);
}

// Each hostile document either reads as the stated tree or fails with a message that names the
// fault, and a failure leaves the tree as it was.
TEST(data_store, hostile_documents_are_read_or_refused_with_a_clear_message) {
    const QByteArray deep =
        QByteArray("<pair>").repeated(200000) + QByteArray("</pair>").repeated(200000);
    const QByteArray huge(20'000'000, 'x');
    const std::vector<std::pair<QByteArray, std::string>> refused = {
        {"", "Premature end of document"},
        {"<pair name=\"x\"><pair name=\"y\"", "Premature end of document"},
        {deep, "nested deeper than 256 levels"},
        {"<pair value=\"a&#0;b\"/>", "Invalid character reference"},
        {"<pair value=\"a&#xD800;b\"/>", "Invalid character reference"},
        {"<pair value=\"a&#99999999;b\"/>", "Invalid character reference"},
        {QByteArray("<pair value=\"a\0b\"/>", 19),
         "a NUL byte, which ASCII and UTF-8 text never holds (line 1, column 15)"},
        {"<!DOCTYPE pair [<!ENTITY a \"aaaa\">]>\n<pair value=\"&a;&a;\"/>",
         "a document type declaration (line 1, column 1)"},
        {"<pair>\n  <pair" + attribute_list(data_store::most_attributes + 1) + "/></pair>",
         "an element with more than 16 attributes (line 2, column 3)"},
        {"<pair value=\"a\x01"
         "b\"/>",
         "line 1, column 15"},
        {"<pair value=\"a\xff\xfe"
         "b\"/>",
         "incorrectly encoded content"},
    };
    expect_refused(refused);

    data_store root;
    root.from_xml("\xef\xbb\xbf<config name=\"x\" value=\"&#181;A\">text<pair/></config>");
    EXPECT_EQ(root.get_name(), "x");  // element names are not checked, text is skipped
    EXPECT_EQ(root.get_value(), "\u00b5A");
    EXPECT_EQ(root.children().size(), 1u);
    root.from_xml("<pair value=\"" + huge + "\"/>");
    EXPECT_EQ(root.get_value(), huge.toStdString());
    // Signs in values, text and comments are no attributes.
    const QByteArray signs = QByteArray("=").repeated(2 * data_store::most_attributes);
    root.from_xml("<pair value=\"" + signs + "'>\"" +
                  attribute_list(data_store::most_attributes - 1) + ">" + signs + "<!--" + signs +
                  "--></pair>");
    EXPECT_EQ(root.get_value(), (signs + "'>").toStdString());
}

// The reader switches to the encoding that a file declares, or that its byte-order mark or zero
// bytes tell, and the checks of what it would pay for read the bytes as ASCII or UTF-8: a file in
// another encoding is refused unread, named, with what to do.
TEST(data_store, a_file_in_another_encoding_than_utf8_is_refused_naming_it) {
    const QByteArray tree = "<pair name=\"x\"" + attribute_list(data_store::most_attributes + 1) +
                            "><pair name=\"y\"/></pair>";
    const QByteArray encoded = test::utf7_encoded(tree);
    const QByteArray expansion = "<!DOCTYPE p [<!ENTITY e \"eeee\">]><pair value=\"" +
                                 QByteArray("&e;").repeated(9) + "\"/>";
    const std::vector<std::pair<QByteArray, std::string>> refused = {
        {test::utf7_file(tree),
         "the encoding \"UTF-7\"; save the file as UTF-8 (line 1, column 31)"},
        {test::utf7_file(expansion), "the encoding \"UTF-7\""},
        {"<?xml version='1.0' encoding = 'utf-7' ?>" + encoded, "the encoding \"utf-7\""},
        {"<?xml version=\"1.0\"\n\tencoding=\"UTF-7\"?>" + encoded, "(line 2, column 12)"},
        {"\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + encoded, "\"UTF-7\""},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"UTF-7\"?>" + encoded, "\"UTF-7\""},
        {"<?xml version=\"1.0\" encoding=\"UTF&#45;7\"?>" + encoded, "\"UTF&#45;7\""},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><pair value=\"\xb5\"/>", "\"ISO-8859-1\""},
        {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><pair/>", "\"UTF-16\""},
        {"<?xml version='1.0' encoding='utf16'?><pair/>", "\"utf16\""},
        {"<?xml version='1.0' encoding='latin1'?><pair/>", "\"latin1\""},
        {"<?xml version='1.0' encoding='windows-1252'?><pair/>", "\"windows-1252\""},
        {"<?xml version='1.0' encoding='CESU-8'?><pair/>", "\"CESU-8\""},
        {"<?xml version='1.0' encoding='utf8mb4'?><pair/>", "\"utf8mb4\""},
        {"<?xml version='1.0' encoding='LMBCS-1'?><pair/>", "\"LMBCS-1\""},  // a nameless decoder
        {"<?xml version=\"1.0\" encoding=\"U\x01" + QByteArray(50, 'x') + "\"?><pair/>",
         "\"U\\x01xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
        {"\xff\xfe" + utf16(tree, true), "UTF-16 text; save the file as UTF-8 (line 1, column 1)"},
        {"\xfe\xff" + utf16(tree, false), "UTF-16 text"},
        {utf16(tree, true), "UTF-16 text"},
        {utf16("\r\n" + tree, false), "UTF-16 text"},
        {QByteArray("\xff\xfe\0\0", 4) + utf16(utf16(tree, true), true), "UTF-32 text"},
        {utf16(utf16(tree, false), false), "UTF-32 text"},
    };
    expect_refused(refused);
    for (const QByteArray declaration :
         {"<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
          "<?xml version='1.0' encoding='utf-8' standalone='yes'?>",
          "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
          "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>",
          "<?xml version=\"1.0\" encoding=\"ascii\"?>", "<?xml version='1.0' encoding='us-ascii'?>",
          "<?xml version='1.0' encoding='ANSI_X3.4-1968'?>"}) {
        EXPECT_EQ(read_back(declaration + tree_xy), tree_xy) << declaration.toStdString();
    }
    // A name that the reader takes for UTF-8, in any case and as other programs write it.
    std::vector<QByteArray> utf8_names = {"utf8", "UTF8", "Utf_8", "unicode-1-1-utf-8"};
#ifdef Q_OS_UNIX
    utf8_names.push_back("Locale");  // the system's encoding, which is UTF-8 there
#endif
    for (const QByteArray& name : utf8_names) {
        data_store root;
        root.from_xml("<?xml version='1.0' encoding='" + name + "'?><pair value=\"\u00b5A\"/>");
        EXPECT_EQ(root.get_value(), "\u00b5A") << name.toStdString();
    }
}

// Nothing in a comment, CDATA section or processing instruction is markup, as the reader skips
// them whole; what stands outside them is checked.
TEST(data_store, comments_cdata_and_processing_instructions_are_skipped_as_the_reader_skips_them) {
    const QByteArray many = "<x" + attribute_list(20) + ">";
    const std::vector<QByteArray> kept_out = {
        "<!-- was <!DOCTYPE x> -->",
        "<!-- " + many + " -->",
        "<!----><!-- a - b -->",
        "<?note <!DOCTYPE x> " + many + " ?>",
        "<?xml-stylesheet href=\"a.css\" encoding=\"UTF-7\"?>",
    };
    const std::vector<QByteArray> kept_in = {
        "<!-->" + many + "-->",
        "<![CDATA[<!DOCTYPE x> " + many + "]]>",
        "<![CDATA[ ]]>text " + QByteArray("=").repeated(20) + "<?p ?>",
    };
    for (const QByteArray& skipped : kept_out) {
        EXPECT_EQ(read_back(skipped + tree_xy + skipped), tree_xy) << skipped.toStdString();
    }
    for (const QByteArray& skipped : kept_in) {
        EXPECT_EQ(
            read_back("<pair name=\"x\">" + skipped + "<pair name=\"y\"/>" + skipped + "</pair>"),
            tree_xy)
            << skipped.toStdString();
    }

    const QByteArray too_many = "<pair" + attribute_list(data_store::most_attributes + 1) + "/>";
    const std::vector<std::pair<QByteArray, std::string>> refused = {
        {"<!-- c --><!DOCTYPE pair [<!ENTITY e \"e\">]><pair/>",
         "a document type declaration (line 1, column 11)"},
        {"<?p <!-- ?><!DOCTYPE pair><pair/>", "a document type declaration (line 1, column 12)"},
        {"<pair><!-- --><![CDATA[]]><?p?>" + too_many + "</pair>",
         "more than 16 attributes (line 1, column 32)"},
        // A comment ends at its first "--", which must be followed by '>'.
        {"<pair><!-- a -- " + too_many + " --></pair>",
         "more than 16 attributes (line 1, column 17)"},
        // The reader stops at a '<' inside a tag.
        {"<pair a='<!--'" + attribute_list(20) + " b='-->'/>",
         "Unexpected '<'. (line 1, column 10)"},
    };
    expect_refused(refused);
}

// An element costs some 150 bytes once read, so what a settings tree may take is bounded by the
// count of its elements; the file's size would let tiny ones take twenty times as much.
TEST(data_store, more_elements_than_settings_ever_hold_are_refused) {
    const QByteArray child = "<pair/>";
    data_store root;
    root.from_xml("<pair>" + child.repeated(data_store::most_elements - 1) + "</pair>");
    EXPECT_EQ(root.children().size(), std::size_t{data_store::most_elements - 1});

    data_store kept("lab_gui", "kept");
    try {
        kept.from_xml("<pair>" + child.repeated(data_store::most_elements) + "</pair>");
        ADD_FAILURE() << "loaded more than " << data_store::most_elements << " elements";
    } catch (const DataStoreException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Not a valid settings file: more than 200000 elements, more than the "
                  "browser's settings ever hold (line 1, column " +
                      std::to_string(6 + 7 * data_store::most_elements) + ")");
    }
    EXPECT_EQ(kept.get_value(), "kept");
    EXPECT_TRUE(kept.children().empty());
}

TEST(data_store, a_file_that_cannot_be_read_fails_with_its_name_and_the_reason) {
    QTemporaryDir dir;
    data_store root("lab_gui", "kept");
    QStringList bad_files{dir.path(), dir.filePath("missing.guicfg")};
#ifdef Q_OS_UNIX
    bad_files.append(dir.filePath("pipe.guicfg"));
    ASSERT_EQ(mkfifo(QFile::encodeName(bad_files.back()).constData(), 0600), 0);
#endif
    for (const QString& bad : bad_files) {
        try {
            root.load(bad);
            ADD_FAILURE() << "loaded " << bad.toStdString();
        } catch (const DataStoreException& e) {
            EXPECT_NE(std::string(e.what()).find("Cannot read " + bad.toStdString()),
                      std::string::npos)
                << e.what();
        }
    }
    EXPECT_THROW(root.save(dir.path()), DataStoreException);
    EXPECT_EQ(root.get_value(), "kept");
}

// A huge file in the place of a settings file would be held in memory several times over.
TEST(data_store, a_file_larger_than_any_settings_file_is_refused_unread) {
    QTemporaryDir dir;
    const QString file = dir.filePath("huge.guicfg");
    const QByteArray tree = "<pair name=\"x\"/>";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(tree + QByteArray(data_store::largest_file - tree.size(), ' '));
    out.close();
    data_store root("lab_gui", "kept");
    root.load(file);
    EXPECT_EQ(root.get_name(), "x");

    ASSERT_TRUE(out.open(QIODevice::Append));
    out.write(" ");
    out.close();
    try {
        root.load(file);
        ADD_FAILURE() << "loaded a file larger than " << data_store::largest_file << " bytes";
    } catch (const DataStoreException& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read " + file.toStdString() +
                                             ": it is larger than the 16 MB that such a file "
                                             "may be");
    }
    EXPECT_EQ(root.get_name(), "x");
}

// The writer would drop control characters and the text conversion would replace bytes that are
// not UTF-8: such a tree is refused, and the file that was there stays intact.
TEST(data_store, a_text_that_the_file_cannot_carry_is_refused_before_anything_is_written) {
    QTemporaryDir dir;
    const QString file = dir.filePath("default.guicfg");
    data_store("lab_gui", "previous").save(file);
    const std::vector<std::pair<std::string, std::string>> refused = {
        {std::string("a\0b", 3), "control character U+0000"},
        {"a\x01"
         "b",
         "control character U+0001"},
        {"a\x1b[0m", "control character U+001b"},
        {"a\xff"
         "b",
         "not UTF-8"},
    };
    for (const auto& [text, fault] : refused) {
        for (const bool as_name : {true, false}) {
            data_store root("lab_gui");
            root.add_child(as_name ? data_store::text(text) : "item",
                           as_name ? data_store::text() : text);
            try {
                root.save(file);
                ADD_FAILURE() << "saved " << text;
            } catch (const DataStoreException& e) {
                EXPECT_NE(std::string(e.what()).find(fault), std::string::npos) << e.what();
            }
        }
    }
    data_store loaded;
    loaded.load(file);
    EXPECT_EQ(loaded.get_value(), "previous");

    data_store kept("tab\there", "cr\rand\nlf");
    kept.save(file);
    loaded.load(file);
    EXPECT_EQ(loaded.get_name(), "tab\there");
    EXPECT_EQ(loaded.get_value(), "cr\rand\nlf");
}

// Inside a text U+FEFF is a character of its own, not a byte-order mark: a name or value that
// begins with it saves and reads back the same, whether a widget stored it or a file held it (as a
// reference or as its bytes; only the first three bytes of the document are its mark).
TEST(data_store, a_text_that_begins_with_u_feff_saves_and_reads_back_the_same) {
    const std::string feff = "\xef\xbb\xbf";
    for (const std::string& text : {feff + "x", feff, feff + feff + "x", "x" + feff}) {
        data_store root(text, text);
        root.add_child(text, text);
        data_store again;
        again.from_xml(root.to_xml());
        EXPECT_EQ(again.get_name(), text);
        EXPECT_EQ(again.get_value(), text);
        EXPECT_EQ(again.get(text), text);
    }
    for (const QByteArray document :
         {"<pair name=\"&#65279;x\"/>", "\xef\xbb\xbf<pair name=\"\xef\xbb\xbfx\"/>"}) {
        data_store loaded;
        loaded.from_xml(document);
        EXPECT_EQ(loaded.get_name(), feff + "x");
        EXPECT_EQ(loaded.to_xml(), "<pair name=\"&#65279;x\"/>");
    }
}

// On a full disk the settings are not taken for saved, and the file that was there stays.
TEST(data_store, a_full_disk_is_reported_and_the_earlier_file_stays) {
    testing::small_disk disk(64);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk can be mounted here";
    }
    const QString file = disk.file_path("settings.guicfg");
    data_store root("gui_config");
    root.save(file);
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    const QByteArray earlier_bytes = earlier.readAll();
    disk.fill();
    root.set("title", "another");
    EXPECT_THROW(root.save(file), DataStoreException);
    earlier.seek(0);
    EXPECT_EQ(earlier.readAll(), earlier_bytes);
}

}  // namespace
}  // namespace tarvic
