/*
 * Builds one display item per chip field and one heading per category, then sorts, filters and
 * lays them out in a fresh grid widget on every rebuild. Reads go up as signals through
 * read_channel_list, which marks a request as outstanding. Answers come back through
 * receive_channel_data, which hands each map to every member and shows the values at most every
 * repaint_interval. Continuous read chains a new Read All after each complete answer, or pauses
 * failed_read_pause after an answer made only of errors. expecting_data_, last_read_all_ and
 * read_all_list_ tie the request path to the answer path, and settings travel as one
 * "display_group" node.
 */
#include "browser/display_item_group.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QMenu>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "browser/browser_log.h"
#include "browser/column_layout.h"
#include "browser/display_item.h"
#include "engine/tarvic.h"

namespace tarvic {

namespace {

// Shared by the view's own action and the menu entry, so both carry the same keys.
const QKeySequence read_all_keys(Qt::CTRL | Qt::Key_R);

const char* flag_text(bool on) {
    return on ? "True" : "False";
}
QString upper(const std::string& s) {
    return QString::fromStdString(s).toUpper();
}

}  // namespace

display_category::display_category(const std::string& category, QWidget* parent)
    : QLabel(parent), category_(category) {
    setText(QString("<center><u><b>%1</b></u></center>").arg(QString::fromStdString(category)));
}

display_item_group::display_item_group(const Tarvic& chip, QWidget* parent)
    : QWidget(parent), font_(QApplication::font()) {
    frame_ = new QVBoxLayout(this);
    frame_->setContentsMargins(0, 0, 0, 0);
    // Ctrl+R reads everything shown while the view has the focus, as the menu tells.
    setFocusPolicy(Qt::ClickFocus);
    auto* read_all = new QAction(this);
    read_all->setShortcut(read_all_keys);
    // With this context the action fires only when the focus is inside this view, so several views
    // with the same shortcut do not clash.
    read_all->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(read_all, &QAction::triggered, this, &display_item_group::request_read_all);
    addAction(read_all);
    repaint_timer_ = new QTimer(this);
    repaint_timer_->setSingleShot(true);
    // Single-shot: update_items starts it for whatever is left of the repaint interval, and it
    // then shows every value taken meanwhile.
    connect(repaint_timer_, &QTimer::timeout, this, &display_item_group::show_taken_values);
    read_again_timer_ = new QTimer(this);
    read_again_timer_->setSingleShot(true);
    read_again_timer_->setInterval(failed_read_pause);
    // Continuous read may have been turned off while the pause ran, so the flag is checked again
    // here.
    connect(read_again_timer_, &QTimer::timeout, this, [this] {
        if (continuous_read_) {
            request_read_all();
        }
    });
    // Items must exist before build_interface, which sorts them and lays them out; filter_list_ is
    // still empty at this point.
    populate_from_channel_group(chip);
    build_interface();
}

// Every item is built on the chip object and the entry's name. The shared register map is left
// as it is: its entries carry their names already, and a chip reference stored there would
// outlive the chip object of the pass.
void display_item_group::populate_from_channel_group(const Tarvic& chip) {
    // Categories are kept in the order they first appear; their headings go after all items, and
    // sort() later puts each heading in its place.
    std::vector<std::string> categories;
    for (const std::string& name : chip.keys()) {
        auto* item = new display_item(chip, name, this);
        item->setFont(font_);
        item->hide();
        connect(item, &display_item::request_read_channel_list, this,
                &display_item_group::read_channel_list);
        connect(item, &display_item::request_write_channel_list, this,
                &display_item_group::write_channel_list);
        items_.push_back(item);
        if (std::find(categories.begin(), categories.end(), item->get_category()) ==
            categories.end()) {
            categories.push_back(item->get_category());
        }
    }
    for (const std::string& category : categories) {
        auto* heading = new display_category(category, this);
        heading->setFont(font_);
        heading->hide();
        items_.push_back(heading);
    }
}

void display_item_group::sort() {
    // With categorized sort, a heading's key is its bare category because its name is empty, so it
    // sorts before that category's items: "ADC" < "ADCGAIN". stable_sort keeps the chip order for
    // equal keys.
    const auto key = [this](const group_member* m) {
        return categorized_sort_ ? upper(m->get_category() + m->get_name()) : upper(m->get_name());
    };
    std::stable_sort(items_.begin(), items_.end(),
                     [&](const group_member* a, const group_member* b) { return key(a) < key(b); });
}

void display_item_group::inclusive_filter(
    const std::optional<std::vector<std::string>>& categories) {
    // Without an argument the stored list is used again, which is how set_categorized_sort
    // re-applies the current filter.
    if (categories) {
        filter_list_ = *categories;
    }
    for (group_member* m : items_) {
        const bool selected = std::find(filter_list_.begin(), filter_list_.end(),
                                        m->get_category()) != filter_list_.end();
        // Headings are shown only under categorized sort, since otherwise items of different
        // categories are mixed together.
        m->display(selected && (!m->is_heading() || categorized_sort_));
    }
    build_interface();
    if (continuous_read_ && !expecting_data_) {
        request_read_all();  // continuous read that waited for something to read goes on
    }
}

void display_item_group::build_interface() {
    QWidget* old = grid_widget_;
    // The new grid widget is added to the frame before the old one is deleted. column_widths_
    // restarts at zero per column, so show_taken_values widens the columns again from scratch.
    grid_widget_ = new QWidget(this);
    sort();
    // Uses the parent's height when there is a parent, so the columns are sized to the visible
    // height rather than to this widget's own.
    const int visible_height = (parentWidget() ? parentWidget()->height() : height());
    const column_layout laid = lay_out_in_columns(*grid_widget_, items_, visible_height);
    grid_ = laid.grid;
    column_widths_.assign(static_cast<std::size_t>(laid.columns), 0);
    frame_->addWidget(grid_widget_);
    delete old;
}

display_item* display_item_group::find_item(const std::string& name) const {
    for (group_member* m : items_) {
        if (!m->is_heading() && m->get_name() == name) {
            // Safe only because every non-heading member is created as a display_item in
            // populate_from_channel_group; headings are skipped, so an empty name never finds one.
            return static_cast<display_item*>(m);
        }
    }
    return nullptr;
}

void display_item_group::read_channel_list(const read_list& names) {
    // Marks a request as outstanding; receive_channel_data clears the mark, and request_read_all
    // looks at it.
    expecting_data_ = true;
    emit request_read_channel_list(names);
}

void display_item_group::write_channel_list(const write_list& pairs) {
    emit request_write_channel_list(pairs);
}

// Every value is taken at once; the items show them at most every repaint_interval, since
// continuous read brings far more answers than a screen shows.
void display_item_group::update_items(const channel_data_map& data) {
    for (group_member* m : items_) {
        m->take_from_dict(data);
    }
    if (repaint_timer_->isActive()) {
        return;  // the values show when it fires
    }
    // Before the first show, since_shown_ is invalid and counts as a full interval, so the first
    // map shows at once. If values were shown 10 ms ago, the timer is started for the remaining 23
    // ms.
    const auto since = std::chrono::milliseconds(since_shown_.isValid() ? since_shown_.elapsed()
                                                                        : repaint_interval.count());
    if (since >= repaint_interval) {
        show_taken_values();
    } else {
        repaint_timer_->start(repaint_interval - since);
    }
}

void display_item_group::show_taken_values() {
    since_shown_.start();
    for (group_member* m : items_) {
        m->show_taken();
        // Column minimum widths only ever grow; hidden members and columns outside the vector are
        // skipped.
        if (!m->displayed() || m->column() >= static_cast<int>(column_widths_.size())) {
            continue;
        }
        const int w = m->widget()->sizeHint().width();
        if (w > column_widths_[m->column()]) {
            grid_->setColumnMinimumWidth(m->column(), w);
            column_widths_[m->column()] = w;
        }
    }
}

void display_item_group::receive_channel_data(const channel_data_map& data) {
    update_items(data);
    // Cleared only after the values are taken. Passive data, in contrast, neither clears the mark
    // nor continues reading.
    expecting_data_ = false;
    if (continuous_read_) {
        continue_reading(data);
    }
}

// The next read follows the answer to the last one at once, unless the read failed as a whole
// (every value an error, as with a board that is gone): then it waits a refresh cycle.
void display_item_group::continue_reading(const channel_data_map& data) {
    // Reading chains only when the answer names exactly the Read All list, so answers to
    // single-item reads do not chain. An empty map never counts as failed. For example, if {A, B}
    // were asked and both came back as errors, the retry waits 200 ms.
    const std::set<std::string> asked(read_all_list_.begin(), read_all_list_.end());
    std::set<std::string> answered;
    bool failed = !data.empty();
    for (const auto& [name, v] : data) {
        answered.insert(name);
        failed = failed && v.is_error();
    }
    if (asked != answered) {
        return;
    }
    if (failed) {
        read_again_timer_->start();
    } else {
        request_read_all();
    }
}

void display_item_group::receive_passive_channel_data(const channel_data_map& data) {
    update_items(data);
}

void display_item_group::request_read_all() {
    const auto now = clock_();
    if (expecting_data_) {
        // While an answer is outstanding, Read All is dropped for read_all_hold after the last
        // Read All; after that the request is treated as lost and sent again.
        if (last_read_all_ && now - *last_read_all_ < read_all_hold) {
            return;
        }
        expecting_data_ = false;
    }
    read_all_list_.clear();
    for (group_member* m : items_) {
        if (m->displayed() && !m->is_heading()) {
            read_all_list_.push_back(m->get_name());
        }
    }
    if (read_all_list_.empty()) {
        return;  // nothing shown: no bus traffic
    }
    read_channel_list(read_all_list_);
    // Recorded only when something was actually asked.
    last_read_all_ = now;
}

void display_item_group::set_continuous_read(bool on) {
    continuous_read_ = on;
    // Cancels any pending retry. Turning continuous read on clears a stale outstanding mark so
    // that the first read goes out.
    read_again_timer_->stop();
    if (on) {
        expecting_data_ = false;
        request_read_all();
    }
}

void display_item_group::wake() {
    if (continuous_read_) {
        // Restarts continuous read as if it had just been turned on, dropping any outstanding
        // mark.
        set_continuous_read(true);
    }
}

void display_item_group::set_categorized_sort(bool on) {
    categorized_sort_ = on;
    inclusive_filter();
}

void display_item_group::apply_font() {
    for (group_member* m : items_) {
        m->widget()->setFont(font_);
    }
    build_interface();
}

void display_item_group::change_font_size(int increment) {
    // The size never falls below 1 pt; an increment of 0 only re-applies the font and rebuilds,
    // with no log line.
    font_.setPointSize(std::max(1, font_.pointSize() + increment));
    apply_font();
    if (increment != 0) {
        browser_log::info("Font changed to " + std::to_string(font_.pointSize()) + "pt.");
    }
}

void display_item_group::use_write_presets(bool on) {
    for (group_member* m : items_) {
        m->setUseWritePresets(on);
    }
}

void display_item_group::use_read_presets(bool on) {
    for (group_member* m : items_) {
        m->setUseReadPresets(on);
    }
}

void display_item_group::flash_on_change(bool on) {
    for (group_member* m : items_) {
        m->setFlash(on);
    }
}

void display_item_group::mouseDoubleClickEvent(QMouseEvent* event) {
    request_read_all();
    event->accept();
}

void display_item_group::wheelEvent(QWheelEvent* event) {
    // Only Ctrl on its own zooms. Each wheel event changes the size by one point, whatever the
    // size of the delta.
    if (event->modifiers() != Qt::ControlModifier) {
        event->ignore();  // the view scrolls sideways
        return;
    }
    change_font_size(event->angleDelta().y() > 0 ? 1 : -1);
    event->accept();
}

void display_item_group::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is a temporary that is destroyed once exec returns.
    build_context_menu()->exec(event->globalPos());
}

std::unique_ptr<QMenu> display_item_group::build_context_menu() {
    auto menu = std::make_unique<QMenu>();
    QAction* read_all = menu->addAction("Read All", this, &display_item_group::request_read_all);
    read_all->setShortcut(read_all_keys);
    QAction* continuous = menu->addAction("Continuous Read");
    continuous->setCheckable(true);
    continuous->setChecked(continuous_read_);
    connect(continuous, &QAction::toggled, this, &display_item_group::set_continuous_read);
    menu->addSeparator();
    menu->addAction("Use Write Presets", this, [this] { use_write_presets(true); });
    menu->addAction("Don't Use Write Presets", this, [this] { use_write_presets(false); });
    menu->addAction("Use Read Presets", this, [this] { use_read_presets(true); });
    menu->addAction("Don't Use Read Presets", this, [this] { use_read_presets(false); });
    menu->addSeparator();
    menu->addAction("Flash on Change", this, [this] { flash_on_change(true); });
    menu->addAction("Don't Flash on Change", this, [this] { flash_on_change(false); });
    menu->addSeparator();
    menu->addAction("Increase Font Size", this, [this] { change_font_size(1); });
    menu->addAction("Decrease Font Size", this, [this] { change_font_size(-1); });
    menu->addSeparator();
    QAction* sorted = menu->addAction("Categorized Sort");
    sorted->setCheckable(true);
    sorted->setChecked(categorized_sort_);
    connect(sorted, &QAction::toggled, this, &display_item_group::set_categorized_sort);
    return menu;
}

void display_item_group::save(data_store& parent) const {
    data_store& node = parent.add_child("display_group");
    // Flags are stored as "True"/"False"; load treats any text other than "True" as off.
    node.set("continuous", flag_text(continuous_read_));
    node.set("font_size", std::to_string(font_.pointSize()));
    node.set("categorized_sort", flag_text(categorized_sort_));
    for (const group_member* m : items_) {
        // Every member is saved, headings included; a heading's child carries an empty name, and
        // load_items never finds an item for it.
        m->save(node.add_child("display_item", m->get_name()));
    }
}

void display_item_group::load(const data_store& parent) {
    const data_store* node = parent.get_child("display_group");
    if (!node) {
        return;
    }
    // The flag is set directly, not through set_continuous_read; reading starts only if
    // set_categorized_sort's re-filter finds that no request is outstanding.
    continuous_read_ = node->get("continuous") == "True";
    if (const auto size = node->get("font_size")) {
        const value points = read_typed_value(*size);
        // Only whole sizes from 1 to 999 are taken; anything else keeps the current font and is
        // logged.
        if (points.is_whole() && points.whole() > 0 && points.whole() < 1000) {
            font_.setPointSize(static_cast<int>(points.whole()));
        } else {
            browser_log::info("Ignoring font size '" + *size + "' of a saved view.");
        }
    }
    // Both calls rebuild the layout. The font goes first so the layout is built with the loaded
    // size.
    apply_font();
    set_categorized_sort(node->get("categorized_sort") == "True");
    load_items(*node);
}

// A file may name an item more than once. Only its last settings count, and they are loaded
// once, so that the work stays bounded by the items of the view however long the file is.
void display_item_group::load_items(const data_store& node) {
    std::vector<std::pair<display_item*, const data_store*>> named;
    std::unordered_map<const display_item*, const data_store*> last;
    for (const auto& child : node.children()) {
        // Children without a value, or naming no item, are ignored.
        if (display_item* item = child->get_value() ? find_item(*child->get_value()) : nullptr) {
            named.emplace_back(item, child.get());
            last[item] = child.get();
        }
    }
    for (const auto& [item, settings] : named) {
        // If item A is named three times, named holds three entries and last holds one; only the
        // third is loaded, and the log reports 2.
        if (last.at(item) != settings) {
            continue;
        }
        try {
            // A failure in one item's settings is logged and skipped, so the remaining items still
            // load.
            item->load(*settings);
        } catch (const std::exception& e) {
            browser_log::info(std::string("Skipping saved settings: ") + e.what());
        }
    }
    if (named.size() > last.size()) {
        browser_log::info("A saved view names " + std::to_string(named.size() - last.size()) +
                          " items again; only the last settings of each item are loaded.");
    }
}

}  // namespace tarvic
