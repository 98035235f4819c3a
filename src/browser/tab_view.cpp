/*
 * Builds one browser tab: a row of check boxes, one per distinct category of the chip's entries,
 * below a display item group in a scroll area. Each change of the boxes renames the tab from the
 * checked categories and filters the group with them; bulk changes set quiet_ so that the rename
 * and filter run once. The view forwards the group's read and write requests up and the tab
 * group's data and commands down, turns wheel turns over the content into sideways scrolling, and
 * saves and loads itself as a "cat" and a "dig" node under "tab_view".
 */
#include "browser/tab_view.h"

#include <algorithm>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "browser/display_item_group.h"
#include "engine/tarvic.h"

namespace tarvic {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Case-blind order, stable so that names equal in capitals, such as "adc" and "ADC", keep the
// order they came in.
void sort_by_upper(std::vector<std::string>& texts) {
    std::stable_sort(texts.begin(), texts.end(),
                     [](const auto& a, const auto& b) { return q(a).toUpper() < q(b).toUpper(); });
}

}  // namespace

display_category_group::display_category_group(const Tarvic& chip, QWidget* parent)
    : QWidget(parent) {
    // Each category once, in the order first met, before sorting.
    for (const std::string& name : chip.keys()) {
        const std::string category = chip.entry(name)->category;
        if (std::find(categories_.begin(), categories_.end(), category) == categories_.end()) {
            categories_.push_back(category);
        }
    }
    sort_by_upper(categories_);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* row = new QHBoxLayout(this);
    row->addWidget(new QLabel("<p style=font-size:16px;><b>Categories:</b></p>"));
    // The boxes scroll sideways only where the window is too narrow for them: a scroll bar
    // shown with nothing to scroll to tells the user that some box is out of sight.
    auto* scroll = new QScrollArea;
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    for (std::size_t i = 0; i < categories_.size(); ++i) {
        auto* box = new QCheckBox(q(categories_[i]));
        connect(box, &QCheckBox::stateChanged, this, [this] {
            if (!quiet_) {
                emit stateChanged();
            }
        });
        // Filled down then across: with 10 categories, index 5 sits at row 1, column 1, and three
        // columns are used.
        grid->addWidget(box, static_cast<int>(i) % MAX_CAT_ROWS,
                        static_cast<int>(i) / MAX_CAT_ROWS);
        // Every entry of categories_ gets a box here, which save relies on through at().
        boxes_[categories_[i]] = box;
    }
    scroll->setWidget(content);
    // No margin after the last column: a margin that does not fit, where every box does, would
    // leave the bar only that margin to scroll to. The other margins, read once the boxes sit in
    // the area, stay those of an inner widget.
    QMargins margins = grid->contentsMargins();
    margins.setRight(0);
    grid->setContentsMargins(margins);
    // Room for the bar as well, so that the boxes' bottom row stays whole when it shows.
    scroll->setMinimumHeight(content->sizeHint().height() +
                             scroll->horizontalScrollBar()->sizeHint().height() +
                             2 * scroll->frameWidth());
    row->addWidget(scroll);
}

std::vector<std::string> display_category_group::get_selected_categories() const {
    std::vector<std::string> selected;
    // In the std::string order of boxes_, where capitals come first: "Zeta" before "alpha"; the
    // sorted variant gives the case-blind order.
    for (const auto& [category, box] : boxes_) {
        if (box->isChecked()) {
            selected.push_back(category);
        }
    }
    return selected;
}

std::vector<std::string> display_category_group::get_sorted_selected_categories() const {
    std::vector<std::string> selected = get_selected_categories();
    sort_by_upper(selected);
    return selected;
}

QCheckBox* display_category_group::box(const std::string& category) const {
    const auto found = boxes_.find(category);
    return found == boxes_.end() ? nullptr : found->second;
}

void display_category_group::select_all(bool on) {
    // Keeps each box's own signal from being relayed, so ten boxes cause one stateChanged, not
    // ten; it is emitted even when no box changed.
    quiet_ = true;
    for (const auto& [category, box] : boxes_) {
        box->setChecked(on);
    }
    quiet_ = false;
    emit stateChanged();
}

std::unique_ptr<QMenu> display_category_group::build_context_menu() {
    auto menu = std::make_unique<QMenu>();
    menu->addAction("Select All", this, [this] { select_all(true); });
    menu->addAction("De-select All", this, [this] { select_all(false); });
    return menu;
}

void display_category_group::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is a temporary held by the unique_ptr, so it lives until exec returns and is
    // deleted at the end of the statement.
    build_context_menu()->exec(event->globalPos());
}

void display_category_group::save(data_store& parent) const {
    data_store& node = parent.add_child("categories");
    // Only checked categories are stored, by name, in sorted order.
    for (const std::string& category : categories_) {
        if (boxes_.at(category)->isChecked()) {
            node.add_child(category);
        }
    }
}

void display_category_group::load(const data_store& parent) {
    const data_store* node = parent.get_child("categories");
    if (!node) {
        return;
    }
    // The view is laid out again once for all the stored categories, not once for each.
    quiet_ = true;
    bool changed = false;
    // Boxes are only checked, never unchecked, so a load adds to what is already selected.
    for (const auto& child : node->children()) {
        // A stored name for which no box exists is skipped; a child without a name is looked up as
        // "None".
        QCheckBox* b = box(child->get_name().value_or("None"));
        if (b && !b->isChecked()) {
            b->setChecked(true);
            changed = true;
        }
    }
    quiet_ = false;
    // Only a box that went from unchecked to checked counts: a load of categories that are all
    // checked already emits nothing.
    if (changed) {
        emit stateChanged();
    }
}

tab_view::tab_view(const Tarvic& chip, QWidget* parent) : QWidget(parent) {
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    group_ = new display_item_group(chip);
    scroll_->setWidget(group_);
    // Wheel events over the content reach eventFilter before the scroll area can scroll down.
    scroll_->viewport()->installEventFilter(this);
    connect(group_, &display_item_group::request_read_channel_list, this,
            &tab_view::read_channel_list);
    connect(group_, &display_item_group::request_write_channel_list, this,
            &tab_view::write_channel_list);
    connect(this, &tab_view::resize_main_window, group_, &display_item_group::resize_main_window);
    connect(this, &tab_view::channel_data_ready, group_, &display_item_group::receive_channel_data);
    connect(this, &tab_view::passive_observer_data, group_,
            &display_item_group::receive_passive_channel_data);

    selector_ = new display_category_group(chip);
    connect(selector_, &display_category_group::stateChanged, this, &tab_view::categories_changed);

    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignLeft);
    // The stretch of 100 against 0 gives all spare height to the scroll area.
    column->addWidget(scroll_, 100);
    column->addWidget(selector_, 0);
    show();
}

void tab_view::set_name(const std::string& name) {
    name_ = name;
    // Emitted even for the same name; tab_group then finds the tab and sets its text.
    emit nameChanged(this);
}

void tab_view::categories_changed() {
    const std::vector<std::string> selected = selector_->get_sorted_selected_categories();
    std::string name;
    for (const std::string& category : selected) {
        // The separator goes before every name but the first: "ADC" and "clock" give "ADC, clock";
        // none checked gives "Empty".
        name += (name.empty() ? "" : ", ") + category;
    }
    set_name(selected.empty() ? "Empty" : name);
    group_->inclusive_filter(selected);
}

void tab_view::wake() {
    group_->wake();
}
void tab_view::tab_use_write_presets(bool on) {
    group_->use_write_presets(on);
}
void tab_view::tab_use_read_presets(bool on) {
    group_->use_read_presets(on);
}
void tab_view::tab_flash_on_change(bool on) {
    group_->flash_on_change(on);
}
void tab_view::tab_change_font_size(int increment) {
    group_->change_font_size(increment);
}

void tab_view::save(data_store& parent) const {
    data_store& node = parent.add_child("tab_view");
    selector_->save(node.add_child("cat"));
    group_->save(node.add_child("dig"));
}

void tab_view::load(const data_store& parent) {
    const data_store* node = parent.get_child("tab_view");
    if (!node) {
        return;
    }
    if (const data_store* cat = node->get_child("cat")) {
        selector_->load(*cat);
    }
    if (const data_store* dig = node->get_child("dig")) {
        group_->load(*dig);
    }
}

bool tab_view::scroll_sideways(QWheelEvent* event) {
    // Any modifier, such as Ctrl or Shift, leaves the event unhandled here.
    if (event->modifiers() != Qt::NoModifier) {
        return false;
    }
    QScrollBar* bar = scroll_->horizontalScrollBar();
    const int step = bar->singleStep();
    // One single step per event whatever the size of the turn: a turn down (negative y) moves
    // right, a turn up moves left.
    bar->setValue(bar->value() + (event->angleDelta().y() < 0 ? step : -step));
    return true;
}

void tab_view::wheelEvent(QWheelEvent* event) {
    // Left unaccepted when not scrolled, so the event goes on to the parent.
    event->setAccepted(scroll_sideways(event));
}

// The columns grow sideways, so the wheel over them scrolls sideways rather than down.
bool tab_view::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        // True consumes the event, so the scroll area does not also scroll down; false lets the
        // viewport handle it.
        return scroll_sideways(static_cast<QWheelEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

void tab_view::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    group_->build_interface();  // the columns fill the new visible height
}

}  // namespace tarvic
