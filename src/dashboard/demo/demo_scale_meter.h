#pragma once
// The meter's demonstration window: one meter (an ammeter, or a voltmeter) with a LO and a HI
// alert box, above a slider that moves its needle and sets its flags by the slider's value.

#include <QWidget>

class QSlider;

namespace tarvic {

class Scale_Meter;
class alert_box;

class Test_Scale_Meter : public QWidget {
    Q_OBJECT
  public:
    explicit Test_Scale_Meter(bool voltmeter, QWidget* parent = nullptr);

    Scale_Meter* meter() const { return meter_; }
    QSlider* slider() const { return slider_; }

  private:
    void slider_moved(int v);

    bool voltmeter_;
    Scale_Meter* meter_ = nullptr;
    QSlider* slider_ = nullptr;
};

// The demonstration alert box: "LO ALERT" (left-aligned) or "HI ALERT" (right-aligned) with
// EN, CLR, the limit caption in the unit given and the limit entry, bound to the fields named.
// No chip stands behind it: its controls act on nothing.
alert_box* demo_alert_box(bool high, const QString& unit, const QString& enable_field,
                          const QString& limit_field, QWidget* parent = nullptr);

}  // namespace tarvic
