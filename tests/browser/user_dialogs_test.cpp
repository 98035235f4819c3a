// The one layer through which the windows ask for files: a name typed without an extension the
// dialog offers takes the chosen filter's, so that the dialog that opens the file again lists it.

#include "browser/user_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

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
                                   user_dialogs::overwrite, user_dialogs::extension_case) {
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
        typed_name{"other extension", "/h/notes.log", dump_filters, "", "/h/notes.log.txt"},
        typed_name{"other extension and all files", "/h/notes.log", dump_filters, "All files (*.*)",
                   "/h/notes.log"},
        typed_name{"extension of another filter", "layout.xml", config_filters, "", "layout.xml"},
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

// Each answer with each filter of three dialogs (the logger's output, a dump, the logger's
// settings), through the function that every save dialog's answer passes; a name that comes out
// passes again unchanged, as the standard dialog has already named it once. An offered extension
// counts in capitals too, and keeps them but for the logger's output, which is read only in small
// letters; trailing dots and blanks go.
TEST(SaveDialogAnswer, ANameWithADotTakesTheChosenFiltersExtensionUnlessTheDialogOffersItsOwn) {
    using spelling = user_dialogs::extension_case;
    struct filter_choice {
        QString filters;
        QString chosen;
        spelling extension = spelling::as_typed;
    };
    const std::array<filter_choice, 5> choices = {
        {{output_filters, "CSV (*.csv)", spelling::as_filter},
         {output_filters, "SQLite Table (*.sqlite)", spelling::as_filter},
         {dump_filters, "Text Files (*.txt)"},
         {dump_filters, "All files (*.*)"},
         {logger_settings_filter, ""}}};
    struct answer_row {
        QString typed;
        std::array<QString, 5> saved;  // in the order of the choices
    };
    const std::vector<answer_row> rows = {
        {"run.", {"run.csv", "run.sqlite", "run.txt", "run", "run.log_settings"}},
        {"run_4.2V",
         {"run_4.2V.csv", "run_4.2V.sqlite", "run_4.2V.txt", "run_4.2V", "run_4.2V.log_settings"}},
        {"cfg_v1.2",
         {"cfg_v1.2.csv", "cfg_v1.2.sqlite", "cfg_v1.2.txt", "cfg_v1.2", "cfg_v1.2.log_settings"}},
        {"mine", {"mine.csv", "mine.sqlite", "mine.txt", "mine", "mine.log_settings"}},
        {"mine.csv", {"mine.csv", "mine.csv", "mine.csv.txt", "mine.csv", "mine.csv.log_settings"}},
        {"/d/v1.2/run...",
         {"/d/v1.2/run.csv", "/d/v1.2/run.sqlite", "/d/v1.2/run.txt", "/d/v1.2/run",
          "/d/v1.2/run.log_settings"}},
        {"Dump.TXT",
         {"Dump.TXT.csv", "Dump.TXT.sqlite", "Dump.TXT", "Dump.TXT", "Dump.TXT.log_settings"}},
        {"mine.CSV", {"mine.csv", "mine.csv", "mine.CSV.txt", "mine.CSV", "mine.CSV.log_settings"}},
        {"run.csv ", {"run.csv", "run.csv", "run.csv.txt", "run.csv", "run.csv.log_settings"}},
        {"/d/My run.Sqlite . ",
         {"/d/My run.sqlite", "/d/My run.sqlite", "/d/My run.Sqlite.txt", "/d/My run.Sqlite",
          "/d/My run.Sqlite.log_settings"}},
        {"/d/Mine.Log_Settings",
         {"/d/Mine.Log_Settings.csv", "/d/Mine.Log_Settings.sqlite", "/d/Mine.Log_Settings.txt",
          "/d/Mine.Log_Settings", "/d/Mine.Log_Settings"}},
    };
    for (const answer_row& row : rows) {
        for (std::size_t i = 0; i < choices.size(); ++i) {
            const filter_choice& choice = choices[i];
            SCOPED_TRACE(QString("\"%1\" with \"%2\"").arg(row.typed, choice.chosen).toStdString());
            user_dialogs dialogs;
            dialogs.choose_save_file = [&](QWidget*, const QString&, const QString&, const QString&,
                                           user_dialogs::overwrite, spelling) {
                return user_dialogs::save_answer{row.typed, choice.chosen};
            };
            const QString saved =
                dialogs.save_file_name(nullptr, "Save", "", choice.filters,
                                       user_dialogs::overwrite::ask, choice.extension);
            EXPECT_EQ(saved.toStdString(), row.saved[i].toStdString());
            EXPECT_EQ(saved_file_name(saved, choice.chosen, choice.filters, choice.extension),
                      saved);
        }
    }
}

// A save dialog opens with the filter of the suggested file's type, named in capitals or not;
// where no filter names it, with the first.
TEST(SaveDialogFilter, IsTheOneThatNamesTheSuggestedFilesExtension) {
    const std::vector<std::pair<QString, QString>> logger_cases = {
        {"/x/log.sqlite", "SQLite Table (*.sqlite)"},
        {"/x/Run4.SQLite", "SQLite Table (*.sqlite)"},
        {"/x/log_[timestamp].csv", "CSV (*.csv)"},
        {"/x/run.csv.sqlite", "SQLite Table (*.sqlite)"},
        {"/x/run_4.2V", ""},
        {"/x.csv/run", ""},
    };
    for (const auto& [suggested, filter] : logger_cases) {
        EXPECT_EQ(suggested_filter(suggested, output_filters), filter) << suggested.toStdString();
    }
    EXPECT_EQ(suggested_filter("/h/dump.txt", dump_filters), "Text Files (*.txt)");
    EXPECT_EQ(suggested_filter("/h/layout.xml", config_filters), "XML files (*.xml)");
}

}  // namespace
}  // namespace tarvic
