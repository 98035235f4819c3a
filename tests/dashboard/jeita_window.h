#pragma once
// The main window of one pass with its JEITA tab, on a Li-ion chip whose bus answers zeros, for
// the tests of the JEITA tab inside the window.

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <set>

#include "dashboard/jeita.h"
#include "engine/tarvic.h"
#include "maps/variants.h"
#include "shell/gui_application.h"
#include "shell/ui_mainwindow.h"
#include "shell_fixture.h"
#include "sim/in_process_port.h"
#include "sim/simulated_board.h"

namespace tarvic {

inline page_factories pages_with_jeita() {
    page_factories pages = testing::test_pages();
    pages.jeita = jeita_tab;
    return pages;
}

inline int tab_index(const Ui_MainWindow& window, const QString& text) {
    for (int i = 0; i < window.tabWidget_A->count(); ++i) {
        if (window.tabWidget_A->tabText(i) == text) {
            return i;
        }
    }
    return -1;
}

inline Ui_JEITA& jeita_of(const Ui_MainWindow& window) {
    return dynamic_cast<Ui_JEITA&>(*window.JEITA);
}

// A window of one pass on a Li-ion chip whose bus answers zeros; the test hands it the batches.
class JeitaTab : public ::testing::Test {
  protected:
    JeitaTab() {
        testing::reset_process_state();
        port = ports.open(sim::default_board_device);
        custom_widgets().gl_board_info->set_port(port);
        custom_widgets().gl_board_info->set_identity("KP0", "1.4.2");
        chip = std::make_unique<Tarvic>(
            variants::module_for_edition("KP0"), [](int, int) { return value(0); },
            [](int, int, std::uint16_t) {}, false,
            [](int, const std::set<int>& codes) {
                std::map<int, value> words;
                for (int code : codes) {
                    words[code] = 0;
                }
                return words;
            });
        session_config config{AppPaths::for_machine(home.path(), {}, {}),
                              pages_with_jeita(),
                              {[] { return board_recorded(); }, [] {}}};
        app = std::make_unique<GUI_Application>(chip.get(), config);
    }
    ~JeitaTab() override {
        app.reset();
        testing::reset_process_state();
    }

    Ui_MainWindow& window() { return *app->window(); }

    QTemporaryDir home;
    sim::simulated_board board;
    sim::in_process_port_system ports{board};
    std::shared_ptr<serial_port> port;
    std::unique_ptr<Tarvic> chip;
    std::unique_ptr<GUI_Application> app;
};

}  // namespace tarvic
