#pragma once
// The small window in which the user writes one bit field: a value typed in the chosen format, as
// a raw number or as a preset name, stepped up or down by an increment (each step writes), and
// converted when the format changes. Input that cannot be written (no number, no preset, out of
// the field's range) is refused with a message in the dialog, and nothing is written.

#include <optional>
#include <string>

#include <QDialog>

#include "browser/browser_types.h"
#include "browser/channel_wrapper.h"
#include "browser/data_store.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvic {

class write_channel_dialog : public QDialog, public channel_wrapper {
    Q_OBJECT

  public:
    write_channel_dialog(const Tarvic& chip, const std::string& name, const value& raw,
                         const format_name& format, bool use_presets_write,
                         QWidget* parent = nullptr);

    std::string get_value() const;
    void set_value(const value& v);
    std::string get_increment() const;
    void set_increment(const std::string& text);
    const format_name& get_format() const { return format_; }
    bool use_presets_write() const { return use_presets_write_; }
    // The last refusal or failed write shown to the user; empty after a successful write.
    std::string get_message() const;
    // A write of this field that the board refused, as the worker reported it.
    void show_write_failure(const std::string& message);

    // Each returns whether a write went out.
    bool write();
    bool write_close();
    bool increment();
    bool decrement();
    void update_use_presets_write(bool checked);
    void update_format(const format_name& format);

    void save(data_store& parent) const;
    void load(const data_store& parent);
    // Whether the settings that save() put into `parent` are those of the field `name` and keep
    // the dialog hidden: making the dialog can then wait until it is first shown.
    static bool loads_hidden(const data_store& parent, const std::string& name);

    // The dialog's widgets, for keyboard-free use (tests, the item that owns the dialog).
    QLineEdit* value_box() const { return value_box_; }
    QComboBox* format_list() const { return format_list_; }
    QCheckBox* link_format_box() const { return link_box_; }
    QCheckBox* presets_box() const { return presets_box_; }
    QPushButton* button(const QString& text) const;

  signals:
    void request_write_channel_list(const tarvic::write_list& pairs);

  private:
    void build_interface(const value& raw);
    bool step(double sign);
    // The raw value that the shown text stands for, or a refusal in `problem`.
    std::optional<value> raw_for_write(std::string& problem) const;
    std::optional<value> checked_raw(const value& raw, std::string& problem) const;
    std::string neither_number_nor_preset() const;
    std::string out_of_range(const std::string& typed, const format_name& format) const;
    void refuse(const std::string& problem);
    void show_converted(const format_name& from, bool from_presets, const format_name& to);
    void show_message(const std::string& text);
    void clear_message();
    // The size that the contents need, inside the screen.
    void fit_contents();
    std::string shown(const value& raw) const;

    bool had_value_;
    format_name format_;
    bool use_presets_write_;
    QLineEdit* value_box_ = nullptr;
    QComboBox* format_list_ = nullptr;
    QCheckBox* link_box_ = nullptr;
    QCheckBox* presets_box_ = nullptr;
    QLineEdit* increment_box_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace tarvic
