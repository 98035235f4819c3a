/*
 * Keeps two mutually exclusive logging flags and mirrors them on two checkable actions. Every
 * change of a flag, whether it comes from code, a click or a failure, ends in show_state, so the
 * actions always match the flags. An incoming channel-data map goes to the front end only while a
 * flag is on, and a failure there clears both flags.
 */
#include "browser/logger_switches.h"

#include <QAction>

#include "browser/browser_log.h"
#include "browser/gui_logger.h"

namespace tarvic {

logger_switches::logger_switches(QObject* parent)
    : QObject(parent),
      background_action_(new QAction("Background Logging", this)),
      change_action_(new QAction("Change Logging", this)) {
    for (QAction* action : {background_action_, change_action_}) {
        action->setCheckable(true);
    }
    connect(background_action_, &QAction::triggered, this, [this](bool on) {
        switch_from_action(&logger_switches::set_background_logging, on);
    });
    connect(change_action_, &QAction::triggered, this, [this](bool on) {
        switch_from_action(&logger_switches::set_change_logging, on);
    });
}

void logger_switches::set_front_end(gui_logger* front_end) {
    front_end_ = front_end;
    // A new front end, or none, starts with both switches off, even if the previous one was
    // logging.
    background_ = change_ = false;
    show_state();
}

void logger_switches::require_connection() {
    if (!front_end_ || !front_end_->connected()) {
        // Both flags are cleared before the throw, so a refused switch leaves both off rather than
        // as they were.
        background_ = change_ = false;
        show_state();
        throw logger_not_connected();
    }
}

void logger_switches::set_background_logging(bool on) {
    set_switch(background_, change_, on, "Background Logging Enabled!");
}

void logger_switches::set_change_logging(bool on) {
    set_switch(change_, background_, on, "Change Logging Enabled!");
}

// Switching one on switches the other off.
void logger_switches::set_switch(bool& chosen, bool& other, bool on, const char* enabled) {
    require_connection();
    if (on) {
        browser_log::info(enabled);
        other = false;
    }
    // Switching off leaves the other flag alone; only switching on clears it.
    chosen = on;
    show_state();
}

void logger_switches::disconnect_logger() {
    for (auto set : {&logger_switches::set_background_logging, &logger_switches::set_change_logging}) {
        // Each switch is tried separately, so a not-connected failure on the first skips neither
        // the second nor the disconnect below.
        try {
            (this->*set)(false);
        } catch (const logger_not_connected&) {
            // Not connected: both are off already.
        }
    }
    if (front_end_) {
        front_end_->logger_disconnect();
    }
}

void logger_switches::receive_channel_data(const channel_data_map& data) {
    if (!front_end_ || (!background_ && !change_)) {
        return;
    }
    try {
        // The else branch is taken only while change_ is on, because the check above returned when
        // both flags were off.
        if (background_) {
            front_end_->log_data(data);
        } else {
            front_end_->log_data_if_changed(data);
        }
    } catch (const std::exception& failure) {
        background_ = change_ = false;
        show_state();
        browser_log::info(std::string("Logging switched off: ") + failure.what());
    }
}

// A click has toggled the action already; a refused switch puts it back.
void logger_switches::switch_from_action(void (logger_switches::*set)(bool), bool on) {
    try {
        (this->*set)(on);
    } catch (const std::exception& failure) {
        browser_log::info(failure.what());
    }
    show_state();
}

void logger_switches::show_state() {
    background_action_->setChecked(background_);
    change_action_->setChecked(change_);
}

}  // namespace tarvic
