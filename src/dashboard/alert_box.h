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

// What a box shows and the three fields it belongs to.
struct alert_box_options {
    QString name;   // the box's object name
    QString title;  // "LO ALERT" (aligned left) or "HI ALERT" (aligned right)
    int width = 70;
    int height = 60;
    QString style_sheet;  // of the box and of its limit caption
    QString tooltip;      // none when empty
    QString unit;
    QString enable_field;  // the EN check box's object name
    QString limit_field;   // the limit entry's object name
    QString alert_field;   // the CLR button's object name
    // The look of a gauge's demonstration window, where no chip stands behind the box: the title
    // keeps the window's font and has no style of its own, every control is in the small font,
    // and CLR is enabled and plain dark grey.
    bool demonstration = false;
};

class alert_box : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;

    // A box in its idle look: EN not ticked, the limit entry empty, CLR disabled (but on a
    // demonstration box). Its controls are not wired: the owner connects them.
    static alert_box* build(const alert_box_options& options, QWidget* parent = nullptr);

    QLabel* label_title = nullptr;
    QLabel* label_frame = nullptr;
    QCheckBox* label_check_box = nullptr;
    QPushButton* label_push_button = nullptr;
    QLabel* label_limit_title = nullptr;
    QLineEdit* label_limit_text = nullptr;

    // Makes the limit entry wide enough to show `widest` whole, and the box wide enough for the
    // limit caption and entry side by side.
    void make_room_for_limit(const QString& widest);
    // Shows a limit read from the chip in the limit entry, from its first character, unless the
    // user is typing in it.
    void show_limit(const QString& text);
    // Raised (red bold title, CLR enabled) or idle (dark blue title, CLR grey and disabled).
    void updateMessage(bool val = false);
    bool raised() const { return raised_; }

  private:
    // The title in `font`, or in a smaller size of it where the title would not fit.
    void set_title_font(const QFont& font);

    bool raised_ = false;
    bool shown_ = false;  // whether a state has been shown since the box was built
};

}  // namespace tarvic
