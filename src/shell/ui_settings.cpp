#include "shell/ui_settings.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/console.h"
#include "engine/value.h"
#include "shell/custom_widgets.h"

namespace tarvic {

Ui_Settings::Ui_Settings(apply_function apply, const user_dialogs& dialogs, QWidget* parent)
    : shell_dialog(parent), apply_(std::move(apply)), dialogs_(dialogs) {
    setWindowTitle("Board Settings");
    new QVBoxLayout(this);
    iin_sense_resistor = add_resistor_row("Input-current sense resistor (RSNSI)");
    iin_sense_resistor->setObjectName("iin_sense_resistor");
    ibat_sense_resistor = add_resistor_row("Battery-current sense resistor (RSNSB)");
    ibat_sense_resistor->setObjectName("ibat_sense_resistor");
    apply_button = new QPushButton("Apply Settings", this);
    layout()->addWidget(apply_button);
    connect(apply_button, &QPushButton::clicked, this, &Ui_Settings::save);
    load_values();
}

// One borderless row: the value without step buttons, 0 to 9999 with one decimal, and its unit.
// The rows carry no caption: the field and its unit tell which resistor they are in their
// tooltip, and the field in its accessible name.
QDoubleSpinBox* Ui_Settings::add_resistor_row(const QString& resistor) {
    auto* row = new QGroupBox(this);
    row->setStyleSheet("QGroupBox { border: 0px solid gray}");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* field = new QDoubleSpinBox(row);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setDecimals(1);
    field->setRange(0, largest_resistor);
    field->setAccessibleName(resistor);
    const QString tooltip = resistor + ", in milliohms";
    field->setToolTip(tooltip);
    line->addWidget(field);
    auto* unit = new QLabel(QString("m") + QChar(0x03A9), row);
    unit->setToolTip(tooltip);
    line->addWidget(unit);
    layout()->addWidget(row);
    return field;
}

void Ui_Settings::load_values() {
    const auto& state = custom_widgets();
    iin_sense_resistor->setValue(state.iin_sense_resistor_val);
    ibat_sense_resistor->setValue(state.ibat_sense_resistor_val);
}

void Ui_Settings::save() {
    const sense_resistors typed{iin_sense_resistor->value(), ibat_sense_resistor->value()};
    const auto refused = apply_(typed);
    if (!refused) {
        return;
    }
    // The fields show the values in use again, never a refused one as if it were; the message
    // keeps what was typed.
    load_values();
    const std::string message = *refused +
                                " Typed and not applied: " + real_text(typed.iin_milliohm) +
                                " and " + real_text(typed.ibat_milliohm) + " milliohms.";
    console::print(message);
    dialogs_.warn(this, "Board Settings", QString::fromStdString(message));
}

}  // namespace tarvic
