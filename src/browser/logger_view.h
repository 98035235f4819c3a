#pragma once
// The logger front end's channel window, "Select Logger Channels": one check box per field of the
// chip object, in the chip's field order and in newspaper columns, of which the checked categories
// below choose the boxes shown. Every field starts selected; the category filter only changes
// which boxes are visible.

#include <string>
#include <vector>

#include <QCheckBox>
#include <QWidget>

#include "browser/channel_wrapper.h"
#include "browser/data_store.h"
#include "browser/group_member.h"

class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace tarvic {

class Tarvic;
class display_category_group;

// One field's check box; its text is the field name, its tooltip the field's help text.
class logger_item : public QCheckBox, public channel_wrapper, public group_member {
    Q_OBJECT

  public:
    logger_item(const Tarvic& chip, const std::string& name, QWidget* parent = nullptr);

    // group_member
    QWidget* widget() override { return this; }
    std::string get_name() const override { return channel_wrapper::get_name(); }
    std::string get_category() const override { return channel_wrapper::get_category(); }
    bool is_heading() const override { return false; }
    void update_from_dict(const channel_data_map&) override {}
    void save(data_store& parent) const override;
    // Its child "logger_item" (none: no change) must name this field (DataStoreException
    // otherwise); "selected" "True" checks the box, "False" unchecks it, anything else leaves it.
    void load(const data_store& parent) override;
    void setFlash(bool) override {}
    void setUseReadPresets(bool) override {}
    void setUseWritePresets(bool) override {}

    void update_display();
    bool selected() const { return isChecked(); }
};

class logger_item_group : public QWidget {
    Q_OBJECT

  public:
    explicit logger_item_group(const Tarvic& chip, QWidget* parent = nullptr);

    // Shows the items of the given categories, hides the others, and lays out again.
    void inclusive_filter(const std::vector<std::string>& categories);
    void build_interface();
    // The names of every checked item in list order, shown or hidden.
    std::vector<std::string> get_selected_channel_name_list() const;
    // Checks or unchecks the shown items only.
    void select_shown(bool on);
    const std::vector<logger_item*>& items() const { return items_; }
    std::unique_ptr<QMenu> build_context_menu();

    void save(data_store& parent) const;
    void load(const data_store& parent);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    std::vector<logger_item*> items_;
    std::vector<group_member*> members_;  // the same items, as the layout takes them
    QVBoxLayout* frame_;
    QWidget* grid_widget_ = nullptr;
};

class logger_view : public QWidget {
    Q_OBJECT

  public:
    explicit logger_view(const Tarvic& chip, QWidget* parent = nullptr);

    std::vector<std::string> get_selected_channel_name_list() const;
    logger_item_group* group() const { return group_; }
    display_category_group* selector() const { return selector_; }

    void save(data_store& parent) const;
    void load(const data_store& parent);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void categories_changed();

    logger_item_group* group_;
    QScrollArea* scroll_;
    display_category_group* selector_;
};

}  // namespace tarvic
