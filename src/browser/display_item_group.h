#pragma once
// The body of one register-browser tab: one display item per field of the chip object and one
// heading per category, the items of the selected categories laid out in newspaper columns that
// fill the visible height, read on request or continuously. Read and write lists go up towards
// the worker; every channel-data map that comes down reaches every item.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "browser/browser_types.h"
#include "browser/data_store.h"
#include "browser/group_member.h"

class QGridLayout;
class QMenu;
class QVBoxLayout;

namespace tarvic {

class Tarvic;
class display_item;

// A category heading; it stands in the item list wherever a display item can.
class display_category : public QLabel, public group_member {
    Q_OBJECT

  public:
    explicit display_category(const std::string& category, QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    std::string get_name() const override { return ""; }
    std::string get_category() const override { return category_; }
    bool is_heading() const override { return true; }
    void update_from_dict(const channel_data_map&) override {}
    void save(data_store&) const override {}
    void load(const data_store&) override {}
    void setFlash(bool) override {}
    void setUseReadPresets(bool) override {}
    void setUseWritePresets(bool) override {}

  private:
    std::string category_;
};

class display_item_group : public QWidget {
    Q_OBJECT

  public:
    using clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds read_all_hold{1000};
    // Items show new values at most this often (a screen's pace); every value still reaches
    // their history, filters and flashing.
    static constexpr std::chrono::milliseconds repaint_interval{33};
    // After a read that failed as a whole, continuous read waits one refresh cycle before it
    // asks again, so that a board that is gone does not keep a core busy.
    static constexpr std::chrono::milliseconds failed_read_pause{200};

    explicit display_item_group(const Tarvic& chip, QWidget* parent = nullptr);

    void populate_from_channel_group(const Tarvic& chip);
    void sort();
    // Shows the items of the given categories (the stored ones when none are given).
    void inclusive_filter(const std::optional<std::vector<std::string>>& categories = {});
    void build_interface();

    void read_channel_list(const read_list& names);
    void write_channel_list(const write_list& pairs);
    void receive_channel_data(const channel_data_map& data);
    void receive_passive_channel_data(const channel_data_map& data);

    void request_read_all();
    void set_continuous_read(bool on);
    bool get_continuous_read() const { return continuous_read_; }
    void wake();
    void set_categorized_sort(bool on);
    bool get_categorized_sort() const { return categorized_sort_; }
    void change_font_size(int increment);
    int font_size() const { return font_.pointSize(); }
    void use_write_presets(bool on);
    void use_read_presets(bool on);
    void flash_on_change(bool on);
    void resize_main_window() { build_interface(); }

    void save(data_store& parent) const;
    void load(const data_store& parent);

    // In the current order, headings included.
    const std::vector<group_member*>& items() const { return items_; }
    display_item* find_item(const std::string& name) const;
    QGridLayout* grid() const { return grid_; }
    const read_list& read_all_list() const { return read_all_list_; }
    // Read All holds back for a while after a request that got no answer; tests set the time.
    void set_clock(clock now) { clock_ = std::move(now); }
    std::unique_ptr<QMenu> build_context_menu();

  signals:
    void request_read_channel_list(const tarvic::read_list& names);
    void request_write_channel_list(const tarvic::write_list& pairs);

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void update_items(const channel_data_map& data);
    void show_taken_values();
    void continue_reading(const channel_data_map& data);
    void apply_font();
    void load_items(const data_store& node);

    std::vector<group_member*> items_;
    std::vector<std::string> filter_list_;
    read_list read_all_list_;
    std::optional<std::chrono::steady_clock::time_point> last_read_all_;
    bool expecting_data_ = false;
    bool continuous_read_ = false;
    bool categorized_sort_ = true;
    QFont font_;
    QVBoxLayout* frame_ = nullptr;
    QWidget* grid_widget_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<int> column_widths_;
    clock clock_ = [] { return std::chrono::steady_clock::now(); };
    QTimer* repaint_timer_ = nullptr;
    QElapsedTimer since_shown_;
    QTimer* read_again_timer_ = nullptr;
};

}  // namespace tarvic
