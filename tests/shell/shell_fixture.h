#pragma once
// What the shell's tests share: a console capture, a stand-in Dashboard page, and a clean
// process-wide state for every test.

#include <QLabel>
#include <QThread>
#include <QVBoxLayout>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "console_capture.h"
#include "core/console.h"
#include "link/evb7315_connect.h"
#include "maps/variants.h"
#include "shell/custom_widgets.h"
#include "shell/display_page.h"
#include "shell/tarvic_demo.h"
#include "shell/ui_mainwindow.h"

namespace tarvic::testing {

// Stands in for the person at the window: file choosers take the queued answers in turn (none
// left is a cancel), a save dialog is left with `chosen_filter` (empty: the filter it opened
// with), and every question, warning and notice is recorded.
struct scripted_dialogs {
    struct question {
        QString title;
        QString suggestion;
        QString filter;
    };
    std::deque<QString> answers;
    QString chosen_filter;
    std::vector<question> asked;
    std::vector<QString> warnings;
    std::vector<QString> notices;

    void answer_for(Ui_MainWindow& window) {
        window.dialogs.choose_save_file =
            [this](QWidget*, const QString& title, const QString& suggestion, const QString& filter,
                   user_dialogs::overwrite, user_dialogs::extension_case) {
                return user_dialogs::save_answer{
                    next_answer(title, suggestion, filter),
                    chosen_filter.isEmpty() ? suggested_filter(suggestion, filter) : chosen_filter};
            };
        window.dialogs.choose_open_file = [this](QWidget*, const QString& title,
                                                 const QString& folder, const QString& filter) {
            return next_answer(title, folder, filter);
        };
        window.dialogs.show_warning = [this](QWidget*, const QString&, const QString& text) {
            warnings.push_back(text);
        };
        window.dialogs.show_information = [this](QWidget*, const QString&, const QString& text) {
            notices.push_back(text);
        };
    }

  private:
    QString next_answer(const QString& title, const QString& suggestion, const QString& filter) {
        asked.push_back({title, suggestion, filter});
        const QString answer = answers.empty() ? QString() : answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return answer;
    }
};

// An error object of a given exact kind, as the board link puts in results.
class kind_error : public error {
  public:
    explicit kind_error(const char* kind) : error("test fault"), kind_(kind) {}
    const char* kind() const noexcept override { return kind_; }
    error_ptr clone() const override { return std::make_shared<kind_error>(*this); }

  private:
    const char* kind_;
};

// A Dashboard with one label per field; it records what the main window gives it.
class test_dashboard : public dashboard_page {
  public:
    explicit test_dashboard(const std::vector<std::string>& fields) {
        auto* layout = new QVBoxLayout(this);
        for (const auto& name : fields) {
            auto* label = new QLabel(this);
            layout->addWidget(label);
            auto& binding = add_method(*label);
            binding.subObjectDict[name] = label;
            binding.update_Message = [this, label](const std::string& field, const value& v) {
                if (field == throwing_field) {
                    throw std::runtime_error("no room for " + to_text(v));
                }
                label->setText(QString::fromStdString(to_text(v)));
                shown[field] = v;
            };
            binding.update_ToolTip = [label](const std::string&, const QString& text) {
                label->setToolTip(text);
            };
            labels.push_back(label);
        }
    }
    std::vector<QWidget*> active_wgt_list() const override {
        return {labels.begin(), labels.end()};
    }
    void handle_active_SMBAlert(bool status) override { alerts.push_back(status); }

    std::vector<QLabel*> labels;
    std::map<std::string, value> shown;
    std::vector<bool> alerts;
    std::string throwing_field;
};

inline const std::vector<std::string> dashboard_fields = {"vin", "vbat", "chem", "cell_count",
                                                          "charger_state"};

// Page factories with the stand-in Dashboard; `made` receives it.
inline page_factories test_pages(test_dashboard** made = nullptr) {
    page_factories pages;
    pages.dashboard = [made](Ui_MainWindow&, const Tarvic&, background_worker*) {
        auto* page = new test_dashboard(dashboard_fields);
        if (made) {
            *made = page;
        }
        return page;
    };
    return pages;
}

// The start-up loop against the boards of `ports`, with the real edition table, every file below
// `home`, and no pause between passes; `script` runs once each pass is built.
inline startup_config loop_on(const QString& home, port_system& ports, page_factories pages,
                              std::function<void(GUI_Application&)> script) {
    startup_config config;
    config.paths = AppPaths::for_machine(home, {}, {});
    config.ports = &ports;
    config.select_module = [](const std::string& code) {
        return variants::module_for_edition(code);
    };
    config.pages = std::move(pages);
    config.pass_pause = std::chrono::milliseconds(0);
    config.on_pass_started = std::move(script);
    return config;
}

// Every test starts from the state of a fresh process.
inline void reset_process_state() {
    auto& state = custom_widgets();
    state.gl_board_info = std::make_unique<board_serial_info>();
    state.gl_cell_count = 0;
    state.gl_thermistor_voltage = 0;
    state.gl_thermistor_open = false;
    state.gl_last_board_status.clear();
    state.gl_last_board_variant.clear();
    state.gl_exit_code = 0;
    state.iin_sense_resistor_val = 10.0;
    state.ibat_sense_resistor_val = 10.0;
    state.serial_object.reset();
    state.demoboard.reset();
    state.Tarvic_module.reset();
}

}  // namespace tarvic::testing
