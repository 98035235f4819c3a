#pragma once
// The thermometer's demonstration window: one thermometer above a slider that sets its
// temperature and its flags by the slider's value.

#include <QWidget>

class QSlider;

namespace tarvic {

class Scale_Thermometer;

class Test_Scale_Thermometer : public QWidget {
    Q_OBJECT
  public:
    explicit Test_Scale_Thermometer(QWidget* parent = nullptr);

    Scale_Thermometer* thermometer() const { return thermometer_; }
    QSlider* slider() const { return slider_; }

  private:
    void slider_moved(int v);

    Scale_Thermometer* thermometer_ = nullptr;
    QSlider* slider_ = nullptr;
};

}  // namespace tarvic
