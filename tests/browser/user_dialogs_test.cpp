// The one layer through which the windows ask for files: a name typed without an extension takes
// the chosen filter's, so that the dialog that opens the file again lists it.

#include "browser/user_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvic {
namespace {

struct typed_name {
    const char* what;
    QString typed;
    QString filters;
    QString chosen;  // empty: the person left the first filter chosen
    QString saved;
};

void PrintTo(const typed_name& c, std::ostream* out) {
    *out << c.what;
}

class SaveDialogAnswer : public ::testing::TestWithParam<typed_name> {};

TEST_P(SaveDialogAnswer, TakesTheChosenFiltersExtensionOnlyWhenItHasNone) {
    const typed_name& c = GetParam();
    user_dialogs dialogs;
    QString asked_filters;
    dialogs.choose_save_file = [&](QWidget*, const QString&, const QString&, const QString& filters,
                                   user_dialogs::overwrite) {
        asked_filters = filters;
        return user_dialogs::save_answer{c.typed, c.chosen};
    };
    EXPECT_EQ(dialogs.save_file_name(nullptr, "Save", "suggested", c.filters), c.saved);
    EXPECT_EQ(asked_filters, c.filters);
}

const QString logger_settings_filter = "Logger Settings File (*.log_settings)";
const QString output_filters = "CSV (*.csv);;SQLite Table (*.sqlite)";
const QString dump_filters = "Text Files (*.txt);;All files (*.*)";
const QString config_filters =
    "Gui Configuration files (*.guicfg);;All files (*.*);;XML files (*.xml)";

INSTANTIATE_TEST_SUITE_P(
    Names, SaveDialogAnswer,
    ::testing::Values(
        typed_name{"settings", "/s/mine", logger_settings_filter, "", "/s/mine.log_settings"},
        typed_name{"first filter", "/d.x/run2", output_filters, "", "/d.x/run2.csv"},
        typed_name{"csv chosen", "run2", output_filters, "CSV (*.csv)", "run2.csv"},
        typed_name{"sqlite chosen", "run2", output_filters, "SQLite Table (*.sqlite)",
                   "run2.sqlite"},
        typed_name{"own extension", "run2.csv", output_filters, "SQLite Table (*.sqlite)",
                   "run2.csv"},
        typed_name{"other extension", "/h/notes.log", dump_filters, "", "/h/notes.log"},
        typed_name{"dump", "/h/new_data_dump_03-07-18_142501", dump_filters, "",
                   "/h/new_data_dump_03-07-18_142501.txt"},
        typed_name{"all files", "/h/dump", dump_filters, "All files (*.*)", "/h/dump"},
        typed_name{"xml chosen", "layout", config_filters, "XML files (*.xml)", "layout.xml"},
        typed_name{"cancelled", "", dump_filters, "", ""}),
    [](const ::testing::TestParamInfo<typed_name>& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
}  // namespace tarvic
