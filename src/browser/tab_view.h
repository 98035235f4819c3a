#pragma once
// One register-browser tab: a display item group in a scroll area above the category selector, a
// row of check boxes, one per category of the register map. The checked categories choose the
// fields shown and name the tab. The view relays the group's read and write lists up to the tab
// group, and the tab group's maps and tab-wide commands down to its group.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "browser/browser_types.h"
#include "browser/data_store.h"

class QCheckBox;
class QMenu;
class QScrollArea;

namespace tarvic {

class Tarvic;
class display_item_group;

class display_category_group : public QWidget {
    Q_OBJECT

  public:
    static constexpr int MAX_CAT_ROWS = 4;

    explicit display_category_group(const Tarvic& chip, QWidget* parent = nullptr);

    const std::vector<std::string>& get_categories() const { return categories_; }
    std::vector<std::string> get_selected_categories() const;
    // The same, sorted by their upper-case text.
    std::vector<std::string> get_sorted_selected_categories() const;
    // Checks or unchecks every box and tells of it once.
    void select_all(bool on);
    QCheckBox* box(const std::string& category) const;
    std::unique_ptr<QMenu> build_context_menu();

    void save(data_store& parent) const;
    void load(const data_store& parent);

  signals:
    void stateChanged();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    std::vector<std::string> categories_;
    std::map<std::string, QCheckBox*> boxes_;
    bool quiet_ = false;
};

class tab_view : public QWidget {
    Q_OBJECT

  public:
    tab_view(const Tarvic& chip, QWidget* parent = nullptr);

    const std::string& get_name() const { return name_; }
    void set_name(const std::string& name);
    display_item_group* group() const { return group_; }
    display_category_group* selector() const { return selector_; }

    void read_channel_list(const read_list& names) { emit request_read_channel_list(names); }
    void write_channel_list(const write_list& pairs) { emit request_write_channel_list(pairs); }
    void receive_channel_data(const channel_data_map& data) { emit channel_data_ready(data); }
    void receive_passive_channel_data(const channel_data_map& data) {
        emit passive_observer_data(data);
    }
    void wake();
    void tab_use_write_presets(bool on);
    void tab_use_read_presets(bool on);
    void tab_flash_on_change(bool on);
    void tab_change_font_size(int increment);

    void save(data_store& parent) const;
    void load(const data_store& parent);

  signals:
    void request_read_channel_list(const tarvic::read_list& names);
    void request_write_channel_list(const tarvic::write_list& pairs);
    void channel_data_ready(const tarvic::channel_data_map& data);
    void passive_observer_data(const tarvic::channel_data_map& data);
    void resize_main_window();
    void nameChanged(tarvic::tab_view* view);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void categories_changed();
    bool scroll_sideways(QWheelEvent* event);

    std::string name_ = "Empty";
    display_item_group* group_;
    QScrollArea* scroll_;
    display_category_group* selector_;
};

}  // namespace tarvic
