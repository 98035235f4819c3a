#include "browser/data_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvic {
namespace {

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

}  // namespace
}  // namespace tarvic
