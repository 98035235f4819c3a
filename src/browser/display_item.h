#pragma once
// One bit field's line in a register-browser view: the field's name and value, refreshed from
// every channel-data map that names it, with an optional smoothing filter, a background flash on
// change, a record of the last changes, a tooltip from the field's help text and presets, and a
// context menu to read, write, choose the format and the filter, and print history and help.
// The shell also builds items on their own, only to format values and take their tooltips.

#include <deque>
#include <memory>
#include <string>
#include <variant>

#include <QDateTime>
#include <QLabel>

#include "browser/channel_wrapper.h"
#include "browser/data_store.h"
#include "browser/group_member.h"

class QMenu;
class QPropertyAnimation;

namespace tarvic {

class write_channel_dialog;

// The smoothing filter: "Disabled", a power of two from 2 to 65536, or "Average".
class iir_setting {
  public:
    static iir_setting disabled() { return iir_setting(0); }
    static iir_setting average() { return iir_setting(-1); }
    static iir_setting depth(int n) { return iir_setting(n); }
    // "Disabled", "Average" or a whole number; absent for anything else.
    static std::optional<iir_setting> from_text(const std::string& text);

    bool is_disabled() const { return n_ == 0; }
    bool is_average() const { return n_ < 0; }
    int depth() const { return n_; }  // valid when neither disabled nor average
    std::string text() const;
    bool operator==(const iir_setting&) const = default;

  private:
    explicit iir_setting(int n) : n_(n) {}
    int n_;
};

class display_item : public QLabel, public channel_wrapper, public group_member {
    Q_OBJECT
    Q_PROPERTY(int alpha READ alpha WRITE set_alpha)

  public:
    struct history_record {
        QDateTime time;
        value raw;
        int count = 1;
    };
    static constexpr int history_length = 40;

    display_item(const Tarvic& chip, const std::string& name, QWidget* parent = nullptr);

    // group_member
    QWidget* widget() override { return this; }
    std::string get_name() const override { return channel_wrapper::get_name(); }
    std::string get_category() const override { return channel_wrapper::get_category(); }
    bool is_heading() const override { return false; }
    void update_from_dict(const channel_data_map& data) override;
    // History, filter and flash see every value taken; the text shows with show_taken.
    void take_from_dict(const channel_data_map& data) override;
    void show_taken() override;
    void save(data_store& parent) const override;
    void load(const data_store& parent) override;
    void setFlash(bool on) override { flash_on_change_ = on; }
    void setUseReadPresets(bool on) override;
    void setUseWritePresets(bool on) override { use_presets_write_ = on; }

    // The value text with units; without an argument, of the current value.
    std::string format_data_into_string() const { return format_data_into_string(current_); }
    std::string format_data_into_string(const value& raw) const;

    const format_name& get_format() const { return format_; }
    void set_format(const format_name& format);
    const iir_setting& get_iir() const { return iir_; }
    void set_iir(const iir_setting& setting) { iir_ = setting; }
    void setPrint(bool on) { print_on_change_ = on; }
    bool use_read_presets() const { return use_presets_read_; }
    bool use_write_presets() const { return use_presets_write_; }
    bool flash_on_change() const { return flash_on_change_; }
    bool print_on_change() const { return print_on_change_; }

    const value& current_value() const { return current_; }
    const std::deque<history_record>& history() const { return history_; }
    bool data_changed() const { return data_changed_; }
    int alpha() const { return alpha_; }
    void set_alpha(int alpha);
    bool flashing() const;

    void update_display();
    void read_now();
    void write_preset(const std::string& preset_name);
    void write(const write_list& list);
    void copy_clipboard() const;
    void print_history() const;
    void print_tooltip() const;
    void display_write_dialog();
    // The write dialog, or nullptr while none has been made: one that the settings stored hidden
    // is made when it is first shown.
    write_channel_dialog* get_write_dialog() const { return write_dialog_; }

    // The context menu as it would open now; the caller owns it.
    std::unique_ptr<QMenu> build_context_menu();
    void contextMenuRequested(const QPoint& point);

  signals:
    void request_read_channel_list(const tarvic::read_list& names);
    void request_write_channel_list(const tarvic::write_list& pairs);

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    QString build_tooltip() const;
    void show_value(bool flash);
    std::string value_text_or_failure(const value& raw) const;
    void apply_filter(const value& v);
    void make_write_dialog();
    void add_format_menu(QMenu& menu);
    void add_filter_menu(QMenu& menu);
    QColor highlight_colour() const;

    format_name format_;
    bool format_is_signed_ = false;
    bool use_presets_read_ = true;
    bool use_presets_write_ = true;
    bool flash_on_change_ = true;
    bool print_on_change_ = false;
    bool data_changed_ = false;
    bool unshown_ = false;         // a value was taken and not shown yet
    bool unshown_change_ = false;  // and one of those taken meanwhile changed

    value current_;
    value previous_;
    iir_setting iir_ = iir_setting::disabled();
    int ramp_ = 1;
    std::optional<double> filter_state_;

    int alpha_ = 0;
    QPropertyAnimation* flash_;
    std::deque<history_record> history_;
    write_channel_dialog* write_dialog_ = nullptr;  // a child window, made on first use
    // The settings of a write dialog that were loaded hidden and that nobody has opened since:
    // most of them are never looked at, and a view of a few hundred items would otherwise make a
    // few hundred windows. Saved back as they were until the dialog is made from them.
    std::unique_ptr<data_store> stored_dialog_;
};

// Rows of cells as one text: every column as wide as its widest cell, each cell justified
// ("left", "right" or "center") and followed by `padding` blanks, one line per row; the first row
// may be justified differently.
std::string column_formatter(const std::vector<std::vector<std::string>>& rows, int padding = 3,
                             const std::string& justification = "left",
                             const std::string& first_line_justification = "center");

// Replaces the symbols that the help texts use by plain-ASCII stand-ins.
std::string ascii_unicode_approx(const QString& text);

}  // namespace tarvic
