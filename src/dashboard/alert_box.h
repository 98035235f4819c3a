#pragma once
// The LO or HI alert box beside a gauge: title, EN check box, CLR button, limit caption and the
// limit entry. Whoever builds a box fills these members; the gauges only write the limit entry.

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvic {

class alert_box : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;

    QLabel* label_title = nullptr;
    QLabel* label_frame = nullptr;
    QCheckBox* label_check_box = nullptr;
    QPushButton* label_push_button = nullptr;
    QLabel* label_limit_title = nullptr;
    QLineEdit* label_limit_text = nullptr;

    // Shows a limit read from the chip in the limit entry, unless the user is typing in it.
    void show_limit(const QString& text);
    // Raised (red bold title, CLR enabled) or idle (dark blue title, CLR grey and disabled).
    void updateMessage(bool val = false);
    bool raised() const { return raised_; }

  private:
    bool raised_ = false;
};

}  // namespace tarvic
