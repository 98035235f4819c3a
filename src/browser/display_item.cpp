/*
 * Shows one channel as a label reading "name: value" and keeps that value's recent history, filter
 * and flash highlight. A caller passes each read through take_from_dict, which records changes,
 * filters the value into current_ and marks it unshown; show_taken then paints it once and flashes
 * it if any taken value changed. The context menu turns user choices into read and write requests,
 * format and filter changes, and flag toggles. save and load keep these settings in a
 * "display_item" node valued by the channel name. The write dialog is created when first needed or
 * kept as a stored copy until then.
 */
#include "browser/display_item.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QRegularExpression>

#include "browser/browser_log.h"
#include "browser/window_place.h"
#include "browser/write_dialog.h"

namespace tarvic {

namespace {

// An error message longer than this is cut to 27 characters plus "...", so it shows in exactly 30.
constexpr int max_error_text = 30;
constexpr int flash_ms = 3500;
constexpr int flash_start_alpha = 255;
constexpr int flash_end_alpha = 40;
constexpr int least_visible_alpha_step = 8;

const char* flag_text(bool on) {
    return on ? "True" : "False";
}
// An absent value or any text other than "True" reads as false, so a missing flag in a settings
// file turns that flag off.
bool is_true(const data_store::text& text) {
    return text == "True";
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The kind and text of a value, so that 5 and 5.0, or two errors, tell apart.
std::string representation(const value& v) {
    // The kind is part of the text, so two errors with the same message but different kinds still
    // count as a change.
    if (v.is_error()) {
        return std::string(v.error()->kind()) + "(" + v.error()->what() + ")";
    }
    // Quoting keeps the text "5" apart from the number 5.
    if (v.is_text()) {
        return "'" + v.text() + "'";
    }
    return to_text(v);
}

std::string kind_name(const value& v) {
    if (v.is_whole()) {
        return "int";
    }
    if (v.is_real()) {
        return "float";
    }
    if (v.is_text()) {
        return "str";
    }
    if (v.is_error()) {
        return v.error()->kind();
    }
    return "NoneType";
}

// "{hours:02d}:{minutes:02d}:{seconds:06.3f}" of a span in milliseconds.
std::string time_span(qint64 ms) {
    // For example, 3 723 456 ms gives 3723.456 s, 62 whole minutes, 3.456 s left over, 1 hour and
    // 2 minutes, so the result is "01:02:03.456".
    const double seconds_total = static_cast<double>(ms) / 1000.0;
    const auto minutes_total = static_cast<qint64>(seconds_total / 60);
    const double seconds = seconds_total - static_cast<double>(minutes_total) * 60;
    const qint64 hours = minutes_total / 60;
    const qint64 minutes = minutes_total - hours * 60;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%06.3f", static_cast<long long>(hours),
                  static_cast<long long>(minutes), seconds);
    return text;
}

std::string utc_stamp(const QDateTime& time) {
    // Qt gives only milliseconds; the appended zeros pad that to six fractional digits.
    return time.toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzz").toStdString() + "000Z";
}

std::string justify(const std::string& text, std::size_t width, const std::string& how) {
    // Text at or over the width is returned whole, never cut.
    if (text.size() >= width) {
        return text;
    }
    const std::size_t spare = width - text.size();
    if (how == "left") {
        return text + std::string(spare, ' ');
    }
    if (how == "right") {
        return std::string(spare, ' ') + text;
    }
    // With an odd spare, the extra space goes left only when the width is odd: "ab" in 5 gives two
    // spaces left and one right, but "abc" in 6 gives one left and two right.
    std::size_t left = spare / 2 + ((spare % 2 == 1 && width % 2 == 1) ? 1 : 0);
    return std::string(left, ' ') + text + std::string(spare - left, ' ');
}

bool valid_justification(const std::string& how) {
    return how == "left" || how == "right" || how == "center";
}

// Greedy word wrap; continuation lines start with the indent.
std::string wrap(const std::string& text, std::size_t width, const std::string& indent) {
    std::istringstream words(text);
    std::string word;
    std::string result;
    std::string line;
    while (words >> word) {
        const std::string candidate =
            line.empty() ? (result.empty() ? "" : indent) + word : line + " " + word;
        // A word moves to a new line only when the line already holds something, so a single word
        // longer than the width stays whole. With width 10, "aaaa bbbb cccc" and indent "  " gives
        // "aaaa bbbb" and then "  cccc".
        if (!line.empty() && candidate.size() > width) {
            result += (result.empty() ? "" : "\n") + line;
            line = indent + word;
        } else {
            line = candidate;
        }
    }
    if (!line.empty()) {
        result += (result.empty() ? "" : "\n") + line;
    }
    return result;
}

// Paragraphs and table rows become lines and each cell ends in a tab, so print_tooltip can tell
// table lines by their tabs.
QString help_lines_from_tooltip(QString html) {
    html.remove("<b>").remove("</b>");
    html.replace("<p>", "\n").replace("</p>", "\n");
    html.remove(QRegularExpression("</?table[^>]*>"));
    html.remove("<tr>").replace("</tr>", "\n");
    html.remove(QRegularExpression("<th[^>]*>")).replace("</th>", "\t");
    html.remove("<td>").replace("</td>", "\t");
    return html;
}

// The first two fields are padded with middle dots to 26 and 15 columns, measured on the unwrapped
// text. The third is wrapped at 80 with a 43-space continuation indent.
std::string tabbed_line(const QStringList& fields) {
    static constexpr int widths[] = {26, 15, 39};
    std::string line;
    for (int i = 0; i < fields.size(); ++i) {
        std::string field = fields[i].toStdString();
        if (i == 2) {
            field = wrap(field, 80, std::string(43, ' '));
        }
        line += field;
        // Dots go only between fields, never after the last one. The i < 3 test keeps the index
        // inside the three widths, and a field at or over its width gets no dots.
        if (i + 1 < fields.size() && i < 3) {
            const int fill = widths[i] - static_cast<int>(fields[i].size());
            for (int d = 0; d < fill; ++d) {
                line += "\u00b7";
            }
        }
    }
    return line;
}

}  // namespace

// Any whole depth from 1 to 65536 is accepted, not only the menu's powers of two. Zero, negatives,
// reals and other text give nothing, which load reports and ignores.
std::optional<iir_setting> iir_setting::from_text(const std::string& text) {
    if (text == "Disabled") {
        return disabled();
    }
    if (text == "Average") {
        return average();
    }
    const value v = read_typed_value(text);
    if (v.is_whole() && v.whole() > 0 && v.whole() <= 65536) {
        return depth(static_cast<int>(v.whole()));
    }
    return std::nullopt;
}

// Gives exactly the text that from_text reads back.
std::string iir_setting::text() const {
    if (is_disabled()) {
        return "Disabled";
    }
    if (is_average()) {
        return "Average";
    }
    return std::to_string(n_);
}

std::string column_formatter(const std::vector<std::vector<std::string>>& rows, int padding,
                             const std::string& justification,
                             const std::string& first_line_justification) {
    // The arguments are checked before the empty case, so a bad justification throws even with no
    // rows.
    if (!valid_justification(justification)) {
        throw std::invalid_argument(
            "Valid justification arguments are 'left','right' and 'center'");
    }
    if (!valid_justification(first_line_justification)) {
        throw std::invalid_argument(
            "Valid fist_line_justification arguments are 'left','right' and 'center'");
    }
    if (rows.empty()) {
        return "";
    }
    // The first row sets the number of columns: extra cells in later rows are dropped, and shorter
    // rows print only the cells they have.
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < widths.size() && c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::string& how = r == 0 ? first_line_justification : justification;
        for (std::size_t c = 0; c < widths.size() && c < rows[r].size(); ++c) {
            // Every cell, the last included, is followed by the padding, and every row ends in a
            // newline.
            text += justify(rows[r][c], widths[c], how) + std::string(padding, ' ');
        }
        text += "\n";
    }
    return text;
}

std::string ascii_unicode_approx(const QString& text) {
    // Only these symbols are replaced; any other non-ASCII character passes through as UTF-8. The
    // middle dots from tabbed_line become "." here.
    static const std::pair<char16_t, const char*> table[] = {
        {u'\u00b0', "_deg_"}, {u'\u00d7', "x"},    {u'\u03bc', "u"},        {u'\u00b5', "u"},
        {u'\u00ae', "(R)"},   {u'\u00b1', "+/-"},  {u'\u00b2', "^2"},       {u'\u03a9', "_ohm"},
        {u'\u2126', "_ohm"},  {u'\u03b2', "Beta"}, {u'\u0305', "_overbar"}, {u'\u00b7', "."},
    };
    QString result = text;
    for (const auto& [character, replacement] : table) {
        result.replace(QChar(character), QString::fromLatin1(replacement));
    }
    return result.toStdString();
}

display_item::display_item(const Tarvic& chip, const std::string& name, QWidget* parent)
    : QLabel(parent),
      channel_wrapper(chip, name),
      format_(get_default_format()),
      format_is_signed_(is_signed_format(format_)),
      flash_(new QPropertyAnimation(this, "alpha", this)) {
    // The flash fades the "alpha" property from 255 to 40 over 3.5 seconds, quickly at first
    // (OutCirc).
    flash_->setDuration(flash_ms);
    flash_->setStartValue(flash_start_alpha);
    flash_->setEndValue(flash_end_alpha);
    flash_->setEasingCurve(QEasingCurve::OutCirc);
    setAutoFillBackground(true);
    // Alpha 0 means no highlight until the first flash.
    set_alpha(0);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &display_item::contextMenuRequested);
    // The tooltip is built once; print_tooltip later reads it back from the widget.
    setToolTip(build_tooltip());
    update_display();
}

QString display_item::build_tooltip() const {
    QString tip = QString("<p><b>%1</b></p>").arg(q(get_name()));
    const std::string help = get_description();
    if (!help.empty()) {
        tip += QString("<p>%1</p>").arg(q(help).toHtmlEscaped());
    }
    const auto presets = get_presets();
    if (!presets.empty()) {
        tip += "<p><table border=\"0.2\"><tr><th>Preset Name:</th><th>Preset Value:</th></tr>";
        // Of several presets with one name, only the first one's value is listed.
        std::set<std::string> seen;
        for (const auto& p : presets) {
            if (seen.insert(p.name).second) {
                tip += QString("<tr><td>%1</td><td>%2</td></tr>").arg(q(p.name)).arg(p.value);
            }
        }
        tip += "</table></p>";
    }
    tip += QString("<p><table border=\"0.2\"><tr><th>Category:</th><td>%1</td></tr></table></p>")
               .arg(q(get_category()));
    return tip;
}

std::string display_item::format_data_into_string(const value& raw) const {
    // Units are added only to a number shown through a selected, non-empty format with read
    // presets off.
    const value shown = format(raw, format_, use_presets_read_);
    std::string units;
    if (!use_presets_read_ && shown.is_number() && format_ && !format_->empty()) {
        units = get_units(format_);
    }
    if (shown.is_error()) {
        std::string message = shown.error()->what();
        if (message.size() > max_error_text) {
            message = message.substr(0, max_error_text - 3) + "...";
        }
        return message + units;
    }
    return to_text(shown) + units;
}

void display_item::set_format(const format_name& format) {
    // The signedness is kept with the format because apply_filter uses it on every sample.
    format_ = format;
    format_is_signed_ = is_signed_format(format_);
    update_display();
}

void display_item::setUseReadPresets(bool on) {
    use_presets_read_ = on;
    update_display();
}

void display_item::update_from_dict(const channel_data_map& data) {
    // take_from_dict and show_taken are split so a caller can take a whole batch first and paint
    // each item once.
    take_from_dict(data);
    show_taken();
}

void display_item::take_from_dict(const channel_data_map& data) {
    const auto found = data.find(get_name());
    // A channel absent from the batch leaves everything as it was, including the unshown flag.
    if (found == data.end()) {
        return;
    }
    const value& v = found->second;
    // Any difference in kind or text counts as a change, so going from 5 to 5.0 is a change.
    data_changed_ = (v.is_number() && previous_.is_number() && !numerically_equal(v, previous_)) ||
                    representation(v) != representation(previous_);
    previous_ = v;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Each change starts a history record, and a repeat only raises the last record's count. One
    // record beyond history_length is kept so that print_history can tell the list was cut.
    if (data_changed_ || history_.empty()) {
        history_.push_back({now, v, 1});
        if (history_.size() > history_length + 1) {
            history_.pop_front();
        }
    } else {
        ++history_.back().count;
    }
    apply_filter(v);
    unshown_ = true;
    // The flag is combined with the earlier one, so a change followed by a repeat before
    // show_taken still flashes.
    unshown_change_ = unshown_change_ || data_changed_;
    if (data_changed_ && print_on_change_) {
        // The log shows the filtered value in current_, not the raw one.
        browser_log::info(get_name() + ": " + value_text_or_failure(current_));
    }
}

void display_item::show_taken() {
    if (!unshown_) {
        return;
    }
    show_value(unshown_change_);
    unshown_ = false;
    unshown_change_ = false;
}

// Puts the filtered value into current_. Disabled passes values through. The first number, or any
// non-number (shown as its text), restarts the filter. After that, each sample moves the state by
// 1/ramp_ toward the new value.
void display_item::apply_filter(const value& v) {
    if (iir_.is_disabled()) {
        current_ = v;
        filter_state_.reset();
        ramp_ = 1;
        return;
    }
    if (!filter_state_ || !v.is_number()) {
        ramp_ = 1;
        current_ = v.is_number() ? v : value(to_text(v));
        filter_state_ = v.is_number() ? std::optional<double>(v.as_real()) : std::nullopt;
        return;
    }
    try {
        double now = v.as_real();
        double before = *filter_state_;
        const int width = get_size();
        if (format_is_signed_) {
            now = chip()._twosComplementToSigned(v, width).as_real();
            before = chip()._twosComplementToSigned(*filter_state_, width).as_real();
        }
        // With Average, the samples 10, 20, 30 give 10 (which only sets the state), then 20 at
        // ramp 1, then 25 at ramp 2, since 30 + 0.5 × (20 − 30) = 25.
        double f = now + (1.0 - 1.0 / ramp_) * (before - now);
        // Signed formats are mixed as signed values, and a negative result is wrapped back to its
        // unsigned form. With 8 bits, before 0xFE (−2) and now 0xFF (−1) at ramp 2 give −1.5,
        // stored as 254.5.
        if (format_is_signed_ && f < 0) {
            f += std::ldexp(1.0, width);
        }
        current_ = f;
        filter_state_ = f;
        // The ramp grows until it reaches the depth and then stays there. Lowering the depth below
        // the ramp clamps it at once, and Average keeps growing it.
        if (iir_.is_average() || iir_.depth() > ramp_) {
            ++ramp_;
        } else if (iir_.depth() < ramp_) {
            ramp_ = iir_.depth();
        }
    } catch (const std::exception& e) {
        console::print("*** Got " + kind_name(v) + representation(v) + " as raw data for " +
                       get_name());
        console::print(e.what());
        // A sample that cannot be filtered is shown raw, and the next number restarts the filter.
        current_ = v;
        filter_state_.reset();
    }
}

// Display, clipboard and history all come through here, so a value that cannot be formatted shows
// the error text instead of throwing.
std::string display_item::value_text_or_failure(const value& raw) const {
    try {
        return format_data_into_string(raw);
    } catch (const std::exception& e) {
        // A value that the field's rules cannot show: say so in place of the value.
        return e.what();
    }
}

void display_item::update_display() {
    // Uses the last take's change flag, so changing a format or preset flag flashes again if that
    // take was a change.
    show_value(data_changed_);
}

void display_item::show_value(bool flash) {
    setText(q(get_name() + ": " + value_text_or_failure(current_)));
    // A flash restarts the fade from full strength. Otherwise the highlight is cleared, but only
    // when no fade is running.
    if (flash && flash_on_change_) {
        flash_->stop();
        flash_->start();
    } else if (flash_->state() == QAbstractAnimation::Stopped) {
        set_alpha(0);
    }
}

bool display_item::flashing() const {
    return flash_->state() == QAbstractAnimation::Running;
}

QColor display_item::highlight_colour() const {
    // The highlight tells the filter state: disabled, averaging, settled at its depth, or still
    // ramping.
    if (iir_.is_disabled()) {
        return QColor(180, 255, 0);
    }
    if (iir_.is_average()) {
        return QColor(255, 150, 255);
    }
    if (iir_.depth() == ramp_) {
        return QColor(100, 255, 100);
    }
    // While ramping, green grows with the ramp: ramp 4 of depth 16 gives green 64, so the colour
    // is (255, 64, 0).
    const double green = std::round(static_cast<double>(ramp_) * 255.0 / iir_.depth());
    return QColor(255, static_cast<int>(std::min(255.0, green)), 0);
}

// The fade moves the background at the animation's 60 steps a second; a step too small to see
// is not painted, so that many flashing items do not keep the whole window repainting.
void display_item::set_alpha(int alpha) {
    alpha_ = alpha;
    QColor colour = highlight_colour();
    colour.setAlpha(alpha);
    const QColor shown = palette().color(QPalette::Window);
    // The fade's end points are always painted, so its last frame and the clearing to zero always
    // take effect.
    const bool end_of_fade = alpha == 0 || alpha == flash_start_alpha || alpha == flash_end_alpha;
    // An unchanged colour whose alpha differs by less than 8 is skipped; for example, 114 after
    // 120 painted.
    if (shown.rgb() == colour.rgb() &&
        (shown.alpha() == alpha ||
         (!end_of_fade && std::abs(shown.alpha() - alpha) < least_visible_alpha_step))) {
        return;
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
}

void display_item::read_now() {
    // Only asks for a read; the value arrives later through take_from_dict.
    emit request_read_channel_list({get_name()});
}

void display_item::write_preset(const std::string& preset_name) {
    // The preset name goes through unformat with presets on, so it becomes the raw value of that
    // preset.
    write({{get_name(), unformat(preset_name, std::nullopt, true)}});
}

void display_item::write(const write_list& list) {
    // A read of the same names follows each write, so the display shows what the chip then holds.
    emit request_write_channel_list(list);
    read_list names;
    for (const auto& pair : list) {
        names.push_back(pair.first);
    }
    emit request_read_channel_list(names);
}

void display_item::copy_clipboard() const {
    QApplication::clipboard()->setText(q(value_text_or_failure(current_)));
}

void display_item::print_history() const {
    // TIME_REL_NOW is the time since a record began; DURATION runs to the next record, or to now
    // for the newest, marked "+".
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (history_.empty()) {
        browser_log::info(get_name() + " has no change history at " + utc_stamp(now));
        return;
    }
    std::vector<std::vector<std::string>> rows{
        {"ID:", "TIME_REL_NOW", "DURATION", "FMT", "RAW", "COUNT"}};
    const bool full = history_.size() > history_length;
    // Once the history is cut, the oldest record is left out and the IDs start at 01.
    for (std::size_t i = full ? 1 : 0; i < history_.size(); ++i) {
        const history_record& record = history_[i];
        const std::string prefix = (i == 0 && !full) ? "+" : "";
        const bool newest = i + 1 == history_.size();
        const QDateTime& end = newest ? now : history_[i + 1].time;
        char id[32];
        std::snprintf(id, sizeof id, "%02zu:", i);
        rows.push_back({id, "-" + time_span(record.time.msecsTo(now)),
                        prefix + time_span(record.time.msecsTo(end)) + (newest ? "+" : " "),
                        value_text_or_failure(record.raw), to_text(record.raw),
                        std::to_string(record.count)});
    }
    browser_log::info(get_name() + " change history at " + utc_stamp(now));
    browser_log::info(column_formatter(rows, 2, "right", "center"));
}

void display_item::print_tooltip() const {
    // Lines without a tab are wrapped at 80 with a two-space indent, and lines with tabs become
    // dotted columns. The block is framed by two lines of 80 "#".
    const QStringList lines = help_lines_from_tooltip(toolTip()).split('\n');
    std::string text = std::string(80, '#') + "\n";
    for (const QString& line : lines) {
        if (!line.contains('\t')) {
            text += wrap(line.toStdString(), 80, "  ") + "\n";
            continue;
        }
        QStringList fields = line.split('\t');
        // A row's last cell ends in a tab, which leaves an empty field; dropping it keeps dots
        // from trailing the last cell.
        if (!fields.isEmpty() && fields.back().isEmpty()) {
            fields.removeLast();
        }
        text += tabbed_line(fields) + "\n";
    }
    text += std::string(80, '#');
    browser_log::info(ascii_unicode_approx(q(text)));
}

void display_item::make_write_dialog() {
    write_dialog_ =
        new write_channel_dialog(chip(), get_name(), current_, format_, use_presets_write_, this);
    // Writes from the dialog go through write(), so each is followed by a read.
    connect(write_dialog_, &write_channel_dialog::request_write_channel_list, this,
            &display_item::write);
}

void display_item::display_write_dialog() {
    // The dialog is made once and then reused.
    if (!write_dialog_) {
        make_write_dialog();
        if (stored_dialog_) {
            // Stored closed, it has no place of its own to be shown at: the window system
            // places it.
            write_dialog_->load(*stored_dialog_);
            stored_dialog_.reset();
        } else {
            place_window_at(*write_dialog_, QPoint(300, 150));
        }
    }
    // Format and value are refreshed only while the dialog is hidden, so an open dialog keeps what
    // the user typed.
    if (!write_dialog_->isVisible()) {
        write_dialog_->update_format(format_);
        try {
            write_dialog_->set_value(format(current_, format_, use_presets_read_));
        } catch (const std::exception&) {
            write_dialog_->set_value(current_);  // the raw value when its format fails
        }
    }
    write_dialog_->show();
    write_dialog_->activateWindow();
    write_dialog_->raise();
}

void display_item::mouseDoubleClickEvent(QMouseEvent* event) {
    // Double-clicking asks for a fresh read.
    read_now();
    event->accept();
}

void display_item::contextMenuRequested(const QPoint& point) {
    // The menu is built fresh each time, so its checks match the current settings. exec blocks
    // until it closes, and the menu is deleted afterwards.
    build_context_menu()->exec(mapToGlobal(point));
}

std::unique_ptr<QMenu> display_item::build_context_menu() {
    auto menu = std::make_unique<QMenu>();
    const auto presets = get_presets();
    if (!presets.empty() && is_writable()) {
        QMenu* sub = menu->addMenu("Write Preset");
        std::vector<std::string> names;
        for (const auto& p : presets) {
            names.push_back(p.name);
        }
        // Sorted without regard to case; the stable sort keeps names that differ only in case in
        // their listed order.
        std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
            return q(a).toUpper() < q(b).toUpper();
        });
        for (const auto& name : names) {
            sub->addAction(q(name), this, [this, name] { write_preset(name); });
        }
    }
    if (is_writable()) {
        menu->addAction("Write...", this, &display_item::display_write_dialog);
    }
    menu->addAction("Read", this, &display_item::read_now);
    menu->addAction("Copy", this, &display_item::copy_clipboard);
    menu->addAction("Print History", this, &display_item::print_history);
    menu->addAction("Print Info", this, &display_item::print_tooltip);
    add_format_menu(*menu);
    add_filter_menu(*menu);
    // Each flag becomes a checkable action whose toggle calls the matching setter with the new
    // state.
    const auto add_flag = [&](const char* text, bool state, auto setter) {
        QAction* action = menu->addAction(text);
        action->setCheckable(true);
        action->setChecked(state);
        connect(action, &QAction::toggled, this, [this, setter](bool on) { (this->*setter)(on); });
    };
    add_flag("Use Read Presets", use_presets_read_, &display_item::setUseReadPresets);
    add_flag("Use Write Presets", use_presets_write_, &display_item::setUseWritePresets);
    add_flag("Flash on Change", flash_on_change_, &display_item::setFlash);
    add_flag("Print on Change", print_on_change_, &display_item::setPrint);
    return menu;
}

void display_item::add_format_menu(QMenu& menu) {
    const auto formats = get_formats();
    if (formats.empty()) {
        return;
    }
    QMenu* sub = menu.addMenu("Select Format");
    QAction* none = sub->addAction("None", this, [this] { set_format(std::nullopt); });
    none->setCheckable(true);
    // "None" is checked when no format is selected.
    none->setChecked(!format_);
    for (const auto& name : formats) {
        QAction* action = sub->addAction(q(name), this, [this, name] { set_format(name); });
        action->setCheckable(true);
        action->setChecked(format_ == name);
    }
}

void display_item::add_filter_menu(QMenu& menu) {
    QMenu* sub = menu.addMenu("IIR Filter");
    std::vector<iir_setting> settings{iir_setting::disabled()};
    // Offers Disabled, the 16 depths 2, 4, … 65536, and Average, with the current setting checked.
    for (int n = 2; n <= 65536; n *= 2) {
        settings.push_back(iir_setting::depth(n));
    }
    settings.push_back(iir_setting::average());
    for (const auto& setting : settings) {
        QAction* action =
            sub->addAction(q(setting.text()), this, [this, setting] { set_iir(setting); });
        action->setCheckable(true);
        action->setChecked(iir_ == setting);
    }
}

void display_item::save(data_store& parent) const {
    // The node's value is the channel name, which load checks before using anything.
    data_store& node = parent.add_child("display_item", get_name());
    node.set("use_presets_read", flag_text(use_presets_read_));
    node.set("use_presets_write", flag_text(use_presets_write_));
    node.set("format", format_.value_or("None"));
    node.set("flash", flag_text(flash_on_change_));
    node.set("print", flag_text(print_on_change_));
    if (write_dialog_) {
        // set with a new key appends the container, which get_child then finds.
        node.set("write_dialog_container", "True");
        write_dialog_->save(*node.get_child("write_dialog_container"));
    } else if (stored_dialog_) {
        node.set("write_dialog_container", "True");
        data_store& container = *node.get_child("write_dialog_container");
        // A stored dialog that was never shown is copied child by child, so saving does not create
        // the dialog.
        for (const auto& child : stored_dialog_->children()) {
            container.add_child(child->copy());
        }
    }
    node.set("iir_setting", iir_.text());
}

void display_item::load(const data_store& parent) {
    // Settings without a display_item node leave the item unchanged.
    const data_store* node = parent.get_child("display_item");
    if (!node) {
        return;
    }
    // A node for another channel throws before any setting changes.
    if (node->get_value() != get_name()) {
        throw DataStoreException("Settings of " + node->get_value().value_or("None") +
                                 " cannot be loaded into display item " + get_name());
    }
    use_presets_read_ = is_true(node->get("use_presets_read"));
    use_presets_write_ = is_true(node->get("use_presets_write"));
    const auto stored_format = node->get("format");
    // "None" clears the format; a format name this channel does not offer keeps the current one.
    if (stored_format == "None") {
        format_.reset();
    } else if (stored_format) {
        const auto formats = get_formats();
        if (std::find(formats.begin(), formats.end(), *stored_format) != formats.end()) {
            format_ = stored_format;
        }
    }
    format_is_signed_ = is_signed_format(format_);
    flash_on_change_ = is_true(node->get("flash"));
    // print is only ever turned on here, never off.
    if (is_true(node->get("print"))) {
        setPrint(true);
    }
    const data_store* dialog = node->get_child("write_dialog_container");
    // A container with children replaces any live dialog. A dialog that loads hidden is kept as a
    // copy until first shown.
    if (dialog && !dialog->children().empty()) {
        delete write_dialog_;
        write_dialog_ = nullptr;
        stored_dialog_.reset();
        if (write_channel_dialog::loads_hidden(*dialog, get_name())) {
            stored_dialog_ = dialog->copy();
        } else {
            make_write_dialog();
            write_dialog_->load(*dialog);
        }
    }
    const auto stored_iir = node->get("iir_setting");
    // An empty or absent filter setting keeps the current one, and an unknown one is logged and
    // ignored.
    if (stored_iir && !stored_iir->empty()) {
        if (const auto setting = iir_setting::from_text(*stored_iir)) {
            iir_ = *setting;
        } else {
            browser_log::info("Ignoring unknown IIR filter setting '" + *stored_iir + "' of " +
                              get_name());
        }
    }
}

}  // namespace tarvic
