#pragma once
// The register browser as a whole: a tab widget of tab views, to which the user adds tabs with
// "+" or a double click beside the tabs. It is the one point where the browser meets the worker:
// read and write lists of any view leave through its two request signals, and every channel-data
// map that comes in reaches the active view alone.

#include <deque>

#include <QTabWidget>

#include "browser/browser_types.h"
#include "browser/data_store.h"
#include "core/handover.h"

namespace tarvic {

class Tarvic;
class tab_view;

class tab_group : public QTabWidget {
    Q_OBJECT

  public:
    explicit tab_group(const Tarvic& chip, QWidget* parent = nullptr);

    // The most tabs the group holds: "+", a double click and a load all stop there. Each tab
    // holds a view of every field of the chip, so a settings file of thousands of tabs would
    // take minutes and gigabytes to build.
    static constexpr int most_tabs = 32;

    // A new tab, current and connected; none (nullptr) once the group holds most_tabs, and
    // `notice` says so.
    tab_view* add_tab_view();
    void connect_tv(tab_view* view);
    void tab_view_name_change(tab_view* view);
    // The index of the tab that holds the widget, or -1.
    int find_widget_in_tabs(QWidget* widget) const;
    void remove_tab(int index);
    void update_tab_rules();
    void connect_tab(tab_view* view);
    void disconnect_tab(tab_view* view);
    void active_changed(int index);
    tab_view* active_tab() const { return _active_tab; }

    void read_channel_list(const read_list& names) { emit request_read_channel_list(names); }
    void write_channel_list(const write_list& pairs) { emit request_write_channel_list(pairs); }
    // The worker's answers, through Qt's queue.
    void receive_channel_data(const channel_data_map& data) {
        handover::received();
        emit channel_data_ready(data);
    }
    // A write the board refused: shown in the open write dialogs of that field.
    void show_write_failure(const QString& name, const QString& message);
    // Takes one map from the queue, if there is one, and hands it to every view.
    void receive_passive_channel_data(std::deque<channel_data_map>& queue);
    void emit_use_write_presets(bool on) { emit tab_use_write_presets(on); }
    void emit_use_read_presets(bool on) { emit tab_use_read_presets(on); }
    void emit_flash_on_change(bool on) { emit tab_flash_on_change(on); }
    void emit_change_font_size(int increment) { emit tab_change_font_size(increment); }
    void resize_main_window_slot() { emit resize_main_window(); }

    void save(data_store& parent) const;
    // Replaces every tab by the stored ones, at most most_tabs of them; `notice` says which were
    // left out.
    void load(const data_store& parent);

  signals:
    void request_read_channel_list(const tarvic::read_list& names);
    void request_write_channel_list(const tarvic::write_list& pairs);
    void channel_data_ready(const tarvic::channel_data_map& data);
    void passive_observer_data(const tarvic::channel_data_map& data);
    void tab_use_write_presets(bool on);
    void tab_use_read_presets(bool on);
    void tab_flash_on_change(bool on);
    void tab_change_font_size(int increment);
    void resize_main_window();
    // What the user is to be told of the group's own doing: a tab that was not added, tabs of a
    // file that were left out. The window that holds the group shows it.
    void notice(const QString& text);

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    const Tarvic& chip_;
    tab_view* _active_tab = nullptr;
};

}  // namespace tarvic
