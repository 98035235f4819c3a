/*
 * Holds the browser's tab views and keeps the current one wired to the group's broadcast signals:
 * each change of current tab disconnects the previous view, then connects and wakes the new one.
 * Requests, name changes and passive maps are connected once per view when it is made, so passive
 * maps reach all views while channel data and tab-wide commands reach only the current one.
 * Closing and moving tabs are allowed only while more than one tab exists, and load rebuilds the
 * tabs from the nodes that save writes.
 */
#include "browser/tab_group.h"

#include <QMouseEvent>
#include <QTabBar>
#include <QToolButton>

#include "browser/display_item.h"
#include "browser/display_item_group.h"
#include "browser/tab_view.h"
#include "browser/write_dialog.h"

namespace tarvic {

tab_group::tab_group(const Tarvic& chip, QWidget* parent) : QTabWidget(parent), chip_(chip) {
    auto* plus = new QToolButton(this);
    plus->setText("  +  ");
    plus->setMinimumWidth(3);
    plus->setToolTip("New Tab");
    plus->setEnabled(true);
    connect(plus, &QToolButton::clicked, this, [this] { add_tab_view(); });
    setCornerWidget(plus, Qt::TopRightCorner);
    setTabShape(QTabWidget::Triangular);
    setUsesScrollButtons(true);
    connect(this, &QTabWidget::tabCloseRequested, this, &tab_group::remove_tab);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        active_changed(index);
        resize_main_window_slot();
    });
    // Comes after the currentChanged connection, so the currentChanged that the first added tab
    // raises makes it the active tab.
    add_tab_view();
}

tab_view* tab_group::add_tab_view() {
    // With 32 tabs open, a 33rd request is refused and only the notice goes out; the "+" button
    // and the double click ignore the null result.
    if (count() >= most_tabs) {
        emit notice(
            QString("The browser holds at most %1 tabs: close one to add another.").arg(most_tabs));
        return nullptr;
    }
    auto* view = new tab_view(chip_, this);
    connect_tv(view);
    const int index = addTab(view, "Empty");
    update_tab_rules();
    setTabText(index, QString::fromStdString(view->get_name()));
    // Raises currentChanged when the index differs, which runs active_changed and moves the
    // broadcast connections to the new view.
    setCurrentIndex(index);
    return view;
}

void tab_group::connect_tv(tab_view* view) {
    connect(view, &tab_view::nameChanged, this, &tab_group::tab_view_name_change);
    connect(view, &tab_view::request_read_channel_list, this, &tab_group::read_channel_list);
    connect(view, &tab_view::request_write_channel_list, this, &tab_group::write_channel_list);
    connect(this, &tab_group::passive_observer_data, view, &tab_view::receive_passive_channel_data);
}

void tab_group::tab_view_name_change(tab_view* view) {
    const int index = find_widget_in_tabs(view);
    if (index >= 0) {
        setTabText(index, QString::fromStdString(view->get_name()));
    }
}

int tab_group::find_widget_in_tabs(QWidget* widget) const {
    return indexOf(widget);
}

// The view goes for good: removing it from the tabs alone would keep it, and its items, for the
// rest of the pass. It is deleted once the event under way is done, as that may be its own.
void tab_group::remove_tab(int index) {
    // Taken before removeTab, after which the index no longer names this widget.
    QWidget* view = widget(index);
    removeTab(index);
    if (view) {
        // removeTab may already have moved the active tab through currentChanged; this catches a
        // removed view still recorded as active, so no broadcast connection stays on it.
        if (view == _active_tab) {
            disconnect_tab(_active_tab);
            _active_tab = nullptr;
        }
        view->hide();
        view->deleteLater();
    }
    update_tab_rules();
}

void tab_group::update_tab_rules() {
    // With one tab there is no close button, so the user cannot empty the group; only load,
    // calling remove_tab directly, removes the last tab.
    const bool several = count() > 1;
    setTabsClosable(several);
    setMovable(several);
}

void tab_group::connect_tab(tab_view* view) {
    if (!view) {
        return;
    }
    // Qt keeps duplicate connections, so a view connected twice would get each map twice;
    // active_changed always disconnects the old view before this.
    connect(this, &tab_group::channel_data_ready, view, &tab_view::receive_channel_data);
    connect(this, &tab_group::tab_use_write_presets, view, &tab_view::tab_use_write_presets);
    connect(this, &tab_group::tab_use_read_presets, view, &tab_view::tab_use_read_presets);
    connect(this, &tab_group::tab_flash_on_change, view, &tab_view::tab_flash_on_change);
    connect(this, &tab_group::tab_change_font_size, view, &tab_view::tab_change_font_size);
    connect(this, &tab_group::resize_main_window, view, &tab_view::resize_main_window);
    view->wake();
}

void tab_group::disconnect_tab(tab_view* view) {
    if (!view) {
        return;
    }
    disconnect(this, &tab_group::channel_data_ready, view, &tab_view::receive_channel_data);
    disconnect(this, &tab_group::tab_use_write_presets, view, &tab_view::tab_use_write_presets);
    disconnect(this, &tab_group::tab_use_read_presets, view, &tab_view::tab_use_read_presets);
    disconnect(this, &tab_group::tab_flash_on_change, view, &tab_view::tab_flash_on_change);
    disconnect(this, &tab_group::tab_change_font_size, view, &tab_view::tab_change_font_size);
    disconnect(this, &tab_group::resize_main_window, view, &tab_view::resize_main_window);
}

void tab_group::active_changed(int index) {
    disconnect_tab(_active_tab);
    // With no tabs, index is -1 and widget() gives null, which connect_tab and disconnect_tab both
    // ignore.
    _active_tab = qobject_cast<tab_view*>(widget(index));
    connect_tab(_active_tab);
}

void tab_group::show_write_failure(const QString& name, const QString& message) {
    handover::received();  // from the worker, through Qt's queue
    // Every tab is searched, not only the active one, as a write dialog of any tab may still be
    // open.
    for (int i = 0; i < count(); ++i) {
        auto* view = qobject_cast<tab_view*>(widget(i));
        display_item* item = view ? view->group()->find_item(name.toStdString()) : nullptr;
        write_channel_dialog* dialog = item ? item->get_write_dialog() : nullptr;
        if (dialog && dialog->isVisible()) {
            dialog->show_write_failure(message.toStdString());
        }
    }
}

void tab_group::receive_passive_channel_data(std::deque<channel_data_map>& queue) {
    if (queue.empty()) {
        return;
    }
    // Moved out before the pop; the map reaches every view through the connections made in
    // connect_tv.
    const channel_data_map data = std::move(queue.front());
    queue.pop_front();
    emit passive_observer_data(data);
}

void tab_group::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only the bar beside the tabs; the views below have double clicks of their own.
    if (event->position().y() > tabBar()->geometry().bottom()) {
        QTabWidget::mouseDoubleClickEvent(event);
        return;
    }
    add_tab_view();
    event->accept();
}

void tab_group::save(data_store& parent) const {
    data_store& node = parent.add_child("tab_group");
    for (int i = 0; i < count(); ++i) {
        if (auto* view = qobject_cast<tab_view*>(widget(i))) {
            view->save(node.add_child("tab"));
        }
    }
}

void tab_group::load(const data_store& parent) {
    disconnect_tab(_active_tab);
    _active_tab = nullptr;
    // Bypasses the one-tab rule, so every tab goes; a store without a "tab_group" node leaves the
    // group with none.
    while (count() > 0) {
        remove_tab(0);
    }
    // Counts the tabs of every "tab_group" node together: 40 stored gives 32 loaded and a notice
    // naming tabs 33 to 40.
    int stored = 0;
    for (const auto& child : parent.children()) {
        if (child->get_name() != "tab_group") {
            continue;
        }
        for (const auto& tab : child->children()) {
            if (++stored <= most_tabs) {
                // The group was emptied above and at most most_tabs are added, so add_tab_view
                // returns a view here.
                add_tab_view()->load(*tab);
            }
        }
    }
    if (stored > most_tabs) {
        emit notice(QString("The settings hold %1 tabs, more than the %2 that are loaded: tabs %3 "
                            "to %1 are left out.")
                        .arg(stored)
                        .arg(most_tabs)
                        .arg(most_tabs + 1));
    }
}

}  // namespace tarvic
