#pragma once
// A one-line label for texts that may be longer than the room it has: it shows as much of its
// text as its width allows, ending with an ellipsis where it cuts, and the whole text in its
// tooltip. It elides again whenever its width changes.

#include <QLabel>
#include <QString>

namespace tarvic {

class elided_label : public QLabel {
    Q_OBJECT
  public:
    explicit elided_label(QWidget* parent = nullptr);

    void set_full_text(const QString& text);
    const QString& full_text() const { return full_text_; }
    // The width that shows the whole text, its frame and padding included.
    int whole_text_width() const { return whole_text_width_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void elide();

    QString full_text_;
    int whole_text_width_ = 0;
};

// The box in which a window's status bar tells of a write that did not go as typed, hidden until
// it has something to tell: dark red on pale yellow inside a dark red border, so that it stays
// readable and apart from whatever else the bar shows, on every colour of the bar.
elided_label* write_warning_box(QWidget* parent);

}  // namespace tarvic
