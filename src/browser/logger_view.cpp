/*
 * Builds the logger's channel window: one checkbox per field of the chip, laid out in columns,
 * filtered by category, and saved and restored through the settings tree. logger_view puts a
 * scrolling logger_item_group above a category selector. A change of the selector's state
 * refilters the group, and a resize lays the columns out again. Saving nests "logger_view" > "cat"
 * and "lig" > "logger_group" > "logger_item_container" > "logger_item", and loading matches the
 * items by field name.
 */
#include "browser/logger_view.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

#include "browser/browser_log.h"
#include "browser/column_layout.h"
#include "browser/tab_view.h"
#include "engine/tarvic.h"

namespace tarvic {

namespace {

// The flag is stored as the text "True" or "False"; load accepts only these two spellings.
const char* flag_text(bool on) {
    return on ? "True" : "False";
}

}  // namespace

logger_item::logger_item(const Tarvic& chip, const std::string& name, QWidget* parent)
    : QCheckBox(parent), channel_wrapper(chip, name) {
    update_display();
    const std::string help = get_description();
    if (!help.empty()) {
        setToolTip(Qt::convertFromPlainText(QString::fromStdString(help)));
    }
    // Every field starts ticked, until loaded settings or the user untick it.
    setChecked(true);
}

void logger_item::update_display() {
    setText(QString::fromStdString(get_name()));
}

void logger_item::save(data_store& parent) const {
    data_store& node = parent.add_child("logger_item", get_name());
    node.set("selected", flag_text(isChecked()));
}

void logger_item::load(const data_store& parent) {
    const data_store* node = parent.get_child("logger_item");
    if (!node) {
        return;
    }
    // A node saved for another field is refused with DataStoreException; an absent name shows as
    // "None" in the message.
    if (node->get_value() != get_name()) {
        throw DataStoreException("Saved logger settings of " + node->get_value().value_or("None") +
                                 " cannot be loaded into " + get_name());
    }
    const auto selected = node->get("selected");
    // Any other value, or none, leaves the tick as it is.
    if (selected == "True") {
        setChecked(true);
    } else if (selected == "False") {
        setChecked(false);
    }
}

logger_item_group::logger_item_group(const Tarvic& chip, QWidget* parent) : QWidget(parent) {
    frame_ = new QVBoxLayout(this);
    frame_->setContentsMargins(0, 0, 0, 0);
    for (const std::string& name : chip.keys()) {
        auto* item = new logger_item(chip, name, this);
        item->hide();
        items_.push_back(item);
        // items_ and members_ hold the same pointers: items_ for the checkbox operations, and
        // members_ as group members for the shared column layout.
        members_.push_back(item);
    }
    build_interface();
}

void logger_item_group::inclusive_filter(const std::vector<std::string>& categories) {
    for (logger_item* item : items_) {
        // An item is marked displayed only when its category is among the selected ones; an empty
        // list marks none.
        item->display(std::find(categories.begin(), categories.end(), item->get_category()) !=
                      categories.end());
    }
    build_interface();
}

void logger_item_group::build_interface() {
    QWidget* old = grid_widget_;
    grid_widget_ = new QWidget(this);
    // lay_out_in_columns gets the parent widget's height when there is one (inside the scroll
    // area, that is its viewport), and otherwise the group's own height.
    lay_out_in_columns(*grid_widget_, members_, parentWidget() ? parentWidget()->height() : height());
    frame_->addWidget(grid_widget_);
    delete old;
}

std::vector<std::string> logger_item_group::get_selected_channel_name_list() const {
    std::vector<std::string> names;
    for (const logger_item* item : items_) {
        if (item->selected()) {
            names.push_back(item->get_name());
        }
    }
    return names;
}

void logger_item_group::select_shown(bool on) {
    for (logger_item* item : items_) {
        // Only displayed items change, so Select All under a category filter leaves the ticks of
        // filtered-out fields as they were.
        if (item->displayed()) {
            item->setChecked(on);
        }
    }
}

std::unique_ptr<QMenu> logger_item_group::build_context_menu() {
    auto menu = std::make_unique<QMenu>();
    menu->addAction("Select All", this, [this] { select_shown(true); });
    menu->addAction("De-select All", this, [this] { select_shown(false); });
    return menu;
}

void logger_item_group::contextMenuEvent(QContextMenuEvent* event) {
    // The menu lives only for the exec call; the temporary unique_ptr deletes it once the menu
    // closes.
    build_context_menu()->exec(event->globalPos());
}

void logger_item_group::save(data_store& parent) const {
    data_store& node = parent.add_child("logger_group");
    for (const logger_item* item : items_) {
        item->save(node.add_child("logger_item_container", item->get_name()));
    }
}

void logger_item_group::load(const data_store& parent) {
    const data_store* node = parent.get_child("logger_group");
    if (!node) {
        return;
    }
    // Each saved container is matched to items by its value, the field name; a container naming no
    // current field is ignored. One item's bad settings are logged and skipped without stopping
    // the rest.
    for (const auto& child : node->children()) {
        for (logger_item* item : items_) {
            if (child->get_value() != item->get_name()) {
                continue;
            }
            try {
                item->load(*child);
            } catch (const DataStoreException& e) {
                browser_log::info(std::string("Skipping saved settings: ") + e.what());
            }
        }
    }
}

logger_view::logger_view(const Tarvic& chip, QWidget* parent) : QWidget(parent, Qt::Window) {
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    group_ = new logger_item_group(chip);
    scroll_->setWidget(group_);
    selector_ = new display_category_group(chip);
    connect(selector_, &display_category_group::stateChanged, this,
            &logger_view::categories_changed);
    auto* column = new QVBoxLayout(this);
    // The scroll area takes all the stretch, while the category selector keeps its own height.
    column->addWidget(scroll_, 100);
    column->addWidget(selector_, 0);
    setWindowTitle("Select Logger Channels");
    resize(800, 600);
}

void logger_view::categories_changed() {
    group_->inclusive_filter(selector_->get_sorted_selected_categories());
}

std::vector<std::string> logger_view::get_selected_channel_name_list() const {
    return group_->get_selected_channel_name_list();
}

void logger_view::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The columns depend on the available height, so they are rebuilt on every resize.
    group_->build_interface();
}

void logger_view::save(data_store& parent) const {
    data_store& node = parent.add_child("logger_view");
    selector_->save(node.add_child("cat"));
    group_->save(node.add_child("lig"));
}

void logger_view::load(const data_store& parent) {
    const data_store* node = parent.get_child("logger_view");
    if (!node) {
        return;
    }
    if (const data_store* cat = node->get_child("cat")) {
        selector_->load(*cat);
    }
    if (const data_store* lig = node->get_child("lig")) {
        group_->load(*lig);
    }
}

}  // namespace tarvic
