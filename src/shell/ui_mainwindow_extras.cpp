// Operations of the main window that no menu or signal of the application reaches: the GUI
// configuration file, the background flash, the passive observer mode and a few helpers. The
// application switches the passive observer mode off once; everything else waits for a caller.

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTabWidget>
#include <algorithm>

#include "browser/gui_config_file.h"
#include "browser/logger_switches.h"
#include "core/console.h"
#include "shell/ui_mainwindow.h"

namespace tarvic {

// --- The GUI configuration file ---

void Ui_MainWindow::save_file(const QString& path) {
    const auto save_group = engineeringGuiTabs ? engineeringGuiTabs->save : nullptr;
    gui_config_tree(save_group, nullptr, size())->save(path);
}

// Nothing changes unless the whole file reads well.
void Ui_MainWindow::load_file(const QString& path) {
    data_store root;
    root.load(path);
    const auto window_size = gui_config_window_size(root);
    const data_store* group = root.get_child("tab_group");
    if (group && engineeringGuiTabs && engineeringGuiTabs->load) {
        engineeringGuiTabs->load(*group);
        // Loading made the group's last tab current and connected it; the register browser
        // reads only while the Engineering tab is shown.
        if (current_page() != Engineering && engineeringGuiTabs->disconnect_active_view) {
            engineeringGuiTabs->disconnect_active_view();
        }
    }
    if (window_size) {
        resize(fitted_window_size(*window_size, screen()->availableVirtualGeometry().size()));
    }
}

void Ui_MainWindow::disp_config_save_dialog(const QString& title, const QString& filter) {
    const QString file = dialogs.save_file_name(this, title, QDir::currentPath(), filter);
    if (file.isEmpty()) {
        return;
    }
    try {
        save_file(file);
    } catch (const std::exception& failure) {
        tell_user(title, failure.what());
    }
}

void Ui_MainWindow::_disp_save_dialog() {
    disp_config_save_dialog(
        "Save file", "Gui Configuration files (*.guicfg);;All files (*.*);;XML files (*.xml)");
}

void Ui_MainWindow::_disp_log_data_dialog() {
    disp_config_save_dialog("Log Data", "Text Files (*.txt);;All files (*.*)");
}

void Ui_MainWindow::_disp_open_dialog() {
    const QString file =
        dialogs.open_file_name(this, "Open file", QDir::currentPath(),
                               "Gui Configuration files (*.guicfg);;All files (*.*);;XML files "
                               "(*.xml)");
    if (file.isEmpty()) {
        return;
    }
    try {
        load_file(file);
    } catch (const std::exception& failure) {
        tell_user("Open file", failure.what());
    }
}

// --- Background flash ---

void Ui_MainWindow::set_alpha(int alpha) {
    alpha_ = alpha;
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(255, 230, 230, alpha));
    setPalette(shade);
}

void Ui_MainWindow::_queue_overflow_highlight() {
    if (!flash_) {
        flash_ = new QPropertyAnimation(this, "alpha", this);
        flash_->setDuration(3500);
        flash_->setStartValue(255);
        flash_->setEndValue(0);
        flash_->setEasingCurve(QEasingCurve::OutCirc);
    }
    flash_->stop();
    flash_->start();
}

// --- Passive observer mode ---

void Ui_MainWindow::set_passive_observer_mode(bool on) {
    for (const auto& connection : passive_connections_) {
        disconnect(connection);
    }
    passive_connections_.clear();
    if (!on || !engineeringGuiTabs) {
        return;
    }
    if (engineeringGuiTabs->connect_requests) {
        passive_connections_ =
            engineeringGuiTabs->connect_requests(this, [this] { show_passive_error(); });
    }
    passive_connections_.push_back(connect(
        this, &Ui_MainWindow::passive_observer_data, this, [this](const channel_data_map& data) {
            if (engineeringGuiTabs && engineeringGuiTabs->show_passive_data) {
                engineeringGuiTabs->show_passive_data(data);
            }
        }));
}

void Ui_MainWindow::show_passive_error() {
    console::print("In passive mode, reading and writing not allowed");
}

void Ui_MainWindow::receive_background_call_request(const background_operation& op) {
    emit request_background_call(op);
}

void Ui_MainWindow::receive_passive_channel_data(const channel_data_map& data) {
    emit passive_observer_data(data);
}

// --- Register logging ---

// The switches get no logger front end in this window, so each refuses to go on.
void Ui_MainWindow::enable_background_logging() {
    logging_->set_background_logging(true);
}

void Ui_MainWindow::enable_change_logging() {
    logging_->set_change_logging(true);
}

void Ui_MainWindow::logger_disconnect() {
    logging_->disconnect_logger();
}

void Ui_MainWindow::emulate_ntc_method() {}

void Ui_MainWindow::stop() {}

// --- Helpers ---

void Ui_MainWindow::sync_chip_object(const Tarvic* chip) {
    chip_ = chip;
    formatters_.clear();  // built on the chip object they came from
}

QWidget* Ui_MainWindow::get_info_active_Tab_CGui() const {
    return current_page();
}

std::vector<QWidget*> Ui_MainWindow::layout_widgets(const QLayout& layout) {
    std::vector<QWidget*> widgets;
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (QWidget* widget = item->widget()) {
            widgets.push_back(widget);
        } else if (const QLayout* nested = item->layout()) {
            const auto inner = layout_widgets(*nested);
            widgets.insert(widgets.end(), inner.begin(), inner.end());
        }
    }
    return widgets;
}

void Ui_MainWindow::set_widget_opacity(QWidget& widget, double opacity) {
    auto* effect = new QGraphicsOpacityEffect(&widget);
    effect->setOpacity(std::clamp(opacity, 0.1, 1.0));
    widget.setGraphicsEffect(effect);
}

}  // namespace tarvic
