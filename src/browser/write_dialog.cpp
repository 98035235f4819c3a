#include "browser/write_dialog.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "browser/browser_log.h"
#include "browser/window_place.h"
#include "core/console.h"

namespace tarvic {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}
const char* flag_text(bool on) {
    return on ? "True" : "False";
}
format_name format_from_text(const QString& text) {
    return text == "None" ? format_name() : format_name(text.toStdString());
}

}  // namespace

write_channel_dialog::write_channel_dialog(const Tarvic& chip, const std::string& name,
                                           const value& raw, const format_name& format,
                                           bool use_presets_write, QWidget* parent)
    : QDialog(parent),
      channel_wrapper(chip, name),
      had_value_(!raw.is_absent()),
      format_(format),
      use_presets_write_(use_presets_write) {
    setWindowTitle(q("Write " + name));
    build_interface(raw);
}

void write_channel_dialog::build_interface(const value& raw) {
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel("Value:"));
    value_box_ = new QLineEdit(q(shown(format(raw, format_, use_presets_write_))));
    column->addWidget(value_box_);

    const auto formats = get_formats();
    if (!formats.empty()) {
        column->addWidget(new QLabel("Format:"));
        format_list_ = new QComboBox;
        format_list_->addItem("None");
        for (const auto& f : formats) {
            format_list_->addItem(q(f));
        }
        format_list_->setCurrentText(q(format_.value_or("None")));
        connect(format_list_, &QComboBox::currentTextChanged, this,
                [this](const QString& text) { update_format(format_from_text(text)); });
        column->addWidget(format_list_);
        link_box_ = new QCheckBox("Link Format");
        column->addWidget(link_box_);
    }
    if (!get_presets().empty()) {
        presets_box_ = new QCheckBox("Use Presets");
        presets_box_->setChecked(use_presets_write_);
        connect(presets_box_, &QCheckBox::toggled, this,
                &write_channel_dialog::update_use_presets_write);
        column->addWidget(presets_box_);
    }
    column->addWidget(new QLabel("Increment Value:"));
    increment_box_ = new QLineEdit("1");
    column->addWidget(increment_box_);

    const auto add_button = [this](QHBoxLayout* row, const char* text, auto action) {
        auto* b = new QPushButton(text);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        row->addWidget(b);
        return b;
    };
    auto* steps = new QHBoxLayout;
    add_button(steps, "-", &write_channel_dialog::decrement);
    add_button(steps, "+", &write_channel_dialog::increment);
    column->addLayout(steps);
    auto* writes = new QHBoxLayout;
    add_button(writes, "Write", &write_channel_dialog::write)->setDefault(true);
    add_button(writes, "Write + Close", &write_channel_dialog::write_close);
    column->addLayout(writes);

    message_ = new QLabel;
    message_->setWordWrap(true);
    message_->setMinimumWidth(260);
    message_->setStyleSheet("QLabel { color: #C00000; }");
    message_->hide();
    column->addWidget(message_);
    column->addStretch(1);  // spare height stays below the buttons, the rows keep together
    value_box_->setFocus();
}

QPushButton* write_channel_dialog::button(const QString& text) const {
    for (auto* b : findChildren<QPushButton*>()) {
        if (b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

std::string write_channel_dialog::shown(const value& v) const {
    return to_text(v);
}

std::string write_channel_dialog::get_value() const {
    return value_box_->text().toStdString();
}
void write_channel_dialog::set_value(const value& v) {
    value_box_->setText(q(shown(v)));
    clear_message();  // a refusal speaks of the text it refused, not of this one
}
std::string write_channel_dialog::get_increment() const {
    return increment_box_->text().toStdString();
}
void write_channel_dialog::set_increment(const std::string& text) {
    increment_box_->setText(q(text));
}
std::string write_channel_dialog::get_message() const {
    return message_->text().toStdString();
}

void write_channel_dialog::refuse(const std::string& problem) {
    show_message(problem);
    browser_log::info(problem);
}

void write_channel_dialog::show_write_failure(const std::string& message) {
    show_message(message);  // the worker has printed it already
}

void write_channel_dialog::show_message(const std::string& text) {
    message_->setText(q(text));
    message_->show();
    fit_contents();  // room for the whole message
}

void write_channel_dialog::clear_message() {
    if (message_->isHidden()) {
        return;
    }
    message_->clear();
    message_->hide();
    fit_contents();  // give back the room that the message took
}

// A dialog at the screen's edge that grows is moved back inside, as it would be placed if it
// opened at that size.
void write_channel_dialog::fit_contents() {
    adjustSize();
    keep_on_screen(*this);
}

std::optional<value> write_channel_dialog::checked_raw(const value& raw,
                                                       std::string& problem) const {
    if (raw.is_real() && std::trunc(raw.real()) == raw.real() && std::fabs(raw.real()) < 9e18) {
        return checked_raw(static_cast<std::int64_t>(raw.real()), problem);
    }
    const std::int64_t top = (std::int64_t{1} << get_size()) - 1;
    if (raw.is_whole() && raw.whole() >= 0 && raw.whole() <= top) {
        return raw;
    }
    if (raw.is_whole() ||
        (raw.is_real() && (std::isinf(raw.real()) || std::trunc(raw.real()) == raw.real()))) {
        // Whole, but beyond the field, or beyond any field ("1e20", or "1e309", which reads as
        // infinity).
        problem = out_of_range(get_value(), std::nullopt) + ".";
    } else if (raw.is_real()) {
        problem = to_text(raw) + " is not a whole raw value; choose a format to write " +
                  channel_wrapper::get_name() + " in real units.";
    } else {
        problem = neither_number_nor_preset();
    }
    return std::nullopt;
}

// "'1e9' is out of range for jeita_t3, which takes -235.12625768 to 2565.13735376 °C": what the
// field takes in `format`, lowest first, in its units and with the digits that the value box
// shows.
std::string write_channel_dialog::out_of_range(const std::string& typed,
                                               const format_name& format) const {
    std::string text = "'" + typed + "' is out of range for " + channel_wrapper::get_name();
    const auto range = shown_range(format);
    if (!range) {
        return text;
    }
    // A no-break space keeps the unit on the line of its number when the message wraps.
    const std::string units = get_units(format);
    return text + ", which takes " + to_text(range->first) + " to " + to_text(range->second) +
           (units.empty() ? "" : "\u00a0" + units);
}

// Preset names must be typed exactly as listed; naming them shows the user what would match.
std::string write_channel_dialog::neither_number_nor_preset() const {
    std::string problem = "'" + get_value() + "' is neither a number nor a preset of " +
                          channel_wrapper::get_name() + ".";
    std::string names;
    for (const preset& p : get_presets()) {
        names += (names.empty() ? "" : ", ") + p.name;
    }
    if (names.empty()) {
        return problem;
    }
    if (use_presets_write_) {
        return problem + " Its presets are: " + names + ".";
    }
    return problem + " Tick Use Presets to write one of its presets: " + names + ".";
}

std::optional<value> write_channel_dialog::raw_for_write(std::string& problem) const {
    const value typed = read_typed_value(get_value());
    if (!((typed.is_text() && use_presets_write_) || format_)) {
        return checked_raw(typed, problem);
    }
    Tarvic::unformat_result converted;
    try {
        converted = unformat_checked(typed, format_, use_presets_write_);
    } catch (const std::exception&) {
        problem = neither_number_nor_preset();
        return std::nullopt;
    }
    if (!converted.clamp_warning.empty()) {
        // Refused whole: nothing is clamped, so the engine's warning would say what did not
        // happen.
        problem = out_of_range(get_value(), format_) + ".";
        return std::nullopt;
    }
    return checked_raw(converted.raw, problem);
}

bool write_channel_dialog::write() {
    std::string problem;
    const auto raw = raw_for_write(problem);
    if (!raw) {
        refuse(problem + " Nothing was written.");
        return false;
    }
    clear_message();
    emit request_write_channel_list({{channel_wrapper::get_name(), *raw}});
    return true;
}

bool write_channel_dialog::write_close() {
    const bool written = write();
    if (written) {
        close();
    }
    return written;
}

bool write_channel_dialog::increment() {
    return step(+1.0);
}
bool write_channel_dialog::decrement() {
    return step(-1.0);
}

bool write_channel_dialog::step(double sign) {
    const std::string text = get_value();
    const bool up = sign > 0;
    if (text == (up ? "True" : "False")) {
        refuse(up ? "Can't increment 'True'." : "Can't decrement 'False'.");
        return false;
    }
    if (text == (up ? "False" : "True")) {
        value_box_->setText(up ? "True" : "False");
        return write();
    }
    const value now = text == "None" ? value(0.0) : read_typed_value(text);
    const value by = read_typed_value(get_increment());
    if (!now.is_number() || !by.is_number()) {
        refuse("Can't step '" + text + "' by '" + get_increment() + "': both must be numbers.");
        return false;
    }
    const double sum = now.as_real() + sign * by.as_real();
    if (!std::isfinite(sum)) {
        refuse("Can't step '" + text + "' by '" + get_increment() +
               "': the result is out of range.");
        return false;
    }
    value result = sum;
    if (std::trunc(sum) == sum && std::fabs(sum) < 9e18) {
        result = static_cast<std::int64_t>(sum);
    }
    if (!format_) {
        try {
            result = format(result, std::nullopt, use_presets_write_);
        } catch (const std::exception& e) {
            console::print(e.what());
            return false;
        }
    }
    set_value(result);
    return write();
}

void write_channel_dialog::update_use_presets_write(bool checked) {
    const bool before = use_presets_write_;
    use_presets_write_ = checked;
    show_converted(format_, before, format_);
}

void write_channel_dialog::update_format(const format_name& format) {
    if (link_box_ && link_box_->isChecked()) {
        show_converted(format_, use_presets_write_, format);
    }
    format_ = format;
    if (format_list_) {
        const QSignalBlocker quiet(format_list_);
        format_list_->setCurrentText(q(format_.value_or("None")));
    }
}

// The shown text, read in `from` with the presets flag `from_presets`, shown again in `to` with the
// dialog's flag. A value beyond the field comes back as its nearest end, which the dialog says in
// the units it was read in, as the shown value changes otherwise without a word. Text that does
// not convert stays as it is; writing it will say why.
void write_channel_dialog::show_converted(const format_name& from, bool from_presets,
                                          const format_name& to) {
    const std::string shown = get_value();
    try {
        const Tarvic::unformat_result raw = unformat_checked(value(shown), from, from_presets);
        set_value(format(raw.raw, to, use_presets_write_));
        if (!raw.clamp_warning.empty()) {
            const std::string told = out_of_range(shown, from) + ": the nearest end is shown.";
            show_message(told);
            browser_log::info(told);
        }
    } catch (const std::exception&) {
        // stays as typed
    }
}

void write_channel_dialog::save(data_store& parent) const {
    data_store& node = parent.add_child("write_channel_dialog_data", channel_wrapper::get_name());
    node.set("value", get_value());
    node.set("use_presets_write", flag_text(use_presets_write_));
    if (format_list_) {
        node.set("format", format_.value_or("None"));
        if (link_box_->isChecked()) {
            node.set("link", "True");
        }
    }
    node.set("increment", get_increment());
    node.set("visible", flag_text(isVisible()));
    node.set("xpos", std::to_string(pos().x()));
    node.set("ypos", std::to_string(pos().y()));
}

bool write_channel_dialog::loads_hidden(const data_store& parent, const std::string& name) {
    const data_store* node = parent.get_child("write_channel_dialog_data");
    return node && node->get_value() == name && node->get("visible") != "True";
}

void write_channel_dialog::load(const data_store& parent) {
    const data_store* node = parent.get_child("write_channel_dialog_data");
    if (!node) {
        return;
    }
    if (node->get_value() != channel_wrapper::get_name()) {
        throw DataStoreException("Settings of " + node->get_value().value_or("None") +
                                 " cannot be loaded into the write dialog of " +
                                 channel_wrapper::get_name());
    }
    if (!had_value_) {
        value_box_->setText(q(node->get("value").value_or("")));
    }
    use_presets_write_ = node->get("use_presets_write") == "True";
    if (presets_box_) {
        const QSignalBlocker quiet(presets_box_);
        presets_box_->setChecked(use_presets_write_);
    }
    const auto stored_format = node->get("format");
    if (format_list_ && stored_format && format_list_->findText(q(*stored_format)) >= 0) {
        format_list_->setCurrentText(q(*stored_format));  // runs update_format
    }
    if (format_list_ && node->get("link")) {
        link_box_->setChecked(true);
    }
    const auto increment = node->get("increment");
    if (increment && !increment->empty()) {
        set_increment(*increment);
    }
    if (node->get("visible") == "True") {
        show();
        const std::string x = node->get("xpos").value_or("0");
        const std::string y = node->get("ypos").value_or("0");
        bool x_ok = false;
        bool y_ok = false;
        const QPoint stored(q(x).toInt(&x_ok), q(y).toInt(&y_ok));
        // Settings from a desktop with other screens, or a damaged file, would put the dialog
        // where nobody can see or reach it; it then stays where the window system put it. One
        // from a larger screen is brought wholly onto this one.
        if (x_ok && y_ok && QGuiApplication::screenAt(stored)) {
            move(stored);
            keep_on_screen(*this);
        } else {
            browser_log::info("Ignoring position (" + x + ", " + y + ") of the write dialog of " +
                              channel_wrapper::get_name() + ": it lies on no screen.");
        }
    }
}

}  // namespace tarvic
