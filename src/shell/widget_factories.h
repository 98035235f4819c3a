#pragma once
// The fixed-size widgets from which the Dashboard and JEITA pages are built. Every factory needs
// a name (the widget's object name) and refuses to build without one; a tooltip is set only
// when one is given.

#include <QFont>
#include <QFrame>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLCDNumber;
class QLineEdit;
class QPushButton;

namespace tarvic {

// Members default-initialised, so that designated initialisers may leave any of them out.
struct widget_options {
    QString name{};
    QString text{};
    int width = 0;
    int height = 0;
    std::optional<QFont> font{};
    std::optional<Qt::Alignment> alignment{};
    QString style_sheet{};
    QString tooltip{};
};

// A text drawn rotated by -90 degrees, reading from bottom to top.
class VLabel : public QWidget {
    Q_OBJECT
  public:
    VLabel(const QString& text, int width, int height, const QFont& font,
           QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    // Where the text starts along the rotated baseline, and how far the baseline lies in.
    int text_offset() const { return text_offset_; }
    int baseline_offset() const { return baseline_offset_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    int text_offset_ = 0;
    int baseline_offset_ = 0;
};

QWidget* Widget_Layer(const widget_options& options, QWidget* parent = nullptr);
QLabel* Widget_Label(const widget_options& options, QWidget* parent = nullptr);
// A label whose layout holds one VLabel of the text (found as the label's child VLabel).
QLabel* Widget_VLabel(const widget_options& options, QWidget* parent = nullptr);
QLineEdit* Widget_TextEdit(const widget_options& options, QWidget* parent = nullptr);
QLCDNumber* Widget_LCD(const widget_options& options, int digit_count, QWidget* parent = nullptr);
QPushButton* Widget_PushButton(const widget_options& options, std::function<void()> handler,
                               QWidget* parent = nullptr);
QGroupBox* Widget_GroupBox(const widget_options& options, QWidget* parent = nullptr);
QFrame* Widget_Frame(const widget_options& options, int line_width, int mid_line_width,
                     QFrame::Shape shape, QFrame::Shadow shadow, QWidget* parent = nullptr);

}  // namespace tarvic
