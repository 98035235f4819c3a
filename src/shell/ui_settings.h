#pragma once
// The board-settings window: the input-current and battery-current sense resistors of the board,
// in milliohms, and "Apply Settings", which saves them to the board-settings file and gives them
// to the chip object.

#include <functional>
#include <optional>
#include <string>

#include "browser/user_dialogs.h"
#include "shell/board_settings.h"
#include "shell/shell_dialog.h"

class QDoubleSpinBox;
class QPushButton;

namespace tarvic {

class Ui_Settings : public shell_dialog {
    Q_OBJECT
  public:
    // Applies both values as one; returns nothing when they were applied, else why nothing was.
    using apply_function = std::function<std::optional<std::string>(const sense_resistors&)>;

    // `dialogs` must outlive the window.
    Ui_Settings(apply_function apply, const user_dialogs& dialogs, QWidget* parent = nullptr);

    // Shows the process-wide values in both fields.
    void load_values();
    // "Apply Settings": applies both fields, or shows the values in use again and tells the user
    // why what was typed was not applied.
    void save();

    QDoubleSpinBox* iin_sense_resistor = nullptr;
    QDoubleSpinBox* ibat_sense_resistor = nullptr;
    QPushButton* apply_button = nullptr;

  private:
    QDoubleSpinBox* add_resistor_row(const QString& resistor);

    apply_function apply_;
    const user_dialogs& dialogs_;
};

}  // namespace tarvic
