#include "shell/ui_settings.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/console.h"
#include "shell/custom_widgets.h"

namespace tarvic {

Ui_Settings::Ui_Settings(apply_function apply, const user_dialogs& dialogs, QWidget* parent)
    : shell_dialog(parent), apply_(std::move(apply)), dialogs_(dialogs) {
    setWindowTitle("Board Settings");
    new QVBoxLayout(this);
    iin_sense_resistor = add_resistor_row();
    iin_sense_resistor->setObjectName("iin_sense_resistor");
    ibat_sense_resistor = add_resistor_row();
    ibat_sense_resistor->setObjectName("ibat_sense_resistor");
    apply_button = new QPushButton("Apply Settings", this);
    layout()->addWidget(apply_button);
    connect(apply_button, &QPushButton::clicked, this, &Ui_Settings::save);
    load_values();
}

// One borderless row: the value without step buttons, 0 to 9999 with one decimal, and its unit.
QDoubleSpinBox* Ui_Settings::add_resistor_row() {
    auto* row = new QGroupBox(this);
    row->setStyleSheet("QGroupBox { border: 0px solid gray}");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* field = new QDoubleSpinBox(row);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setDecimals(1);
    field->setRange(0, largest_resistor);
    line->addWidget(field);
    line->addWidget(new QLabel(QString("m") + QChar(0x03A9), row));
    layout()->addWidget(row);
    return field;
}

void Ui_Settings::load_values() {
    const auto& state = custom_widgets();
    iin_sense_resistor->setValue(state.iin_sense_resistor_val);
    ibat_sense_resistor->setValue(state.ibat_sense_resistor_val);
}

void Ui_Settings::save() {
    const auto refused = apply_({iin_sense_resistor->value(), ibat_sense_resistor->value()});
    if (!refused) {
        return;
    }
    // The fields keep what the user typed, to be corrected.
    console::print(*refused);
    dialogs_.warn(this, "Board Settings", QString::fromStdString(*refused));
}

}  // namespace tarvic
