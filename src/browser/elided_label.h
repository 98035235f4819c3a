#pragma once
// A one-line label for texts that may be longer than the room it has: it shows as much of its
// text as its width allows, with an ellipsis where it cuts, and the whole text in its tooltip.
// It cuts the text's end, or its middle for a text whose end matters (one that ends with a file's
// path keeps the file's name). It elides again whenever its width changes.

#include <QLabel>
#include <QString>
#include <chrono>

namespace tarvic {

class elided_label : public QLabel {
    Q_OBJECT
  public:
    explicit elided_label(QWidget* parent = nullptr, Qt::TextElideMode cut = Qt::ElideRight);

    void set_full_text(const QString& text);
    const QString& full_text() const { return full_text_; }
    // The width that shows the whole text, its frame and padding included.
    int whole_text_width() const { return whole_text_width_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void elide();

    Qt::TextElideMode cut_;
    QString full_text_;
    int whole_text_width_ = 0;
};

// The box in which a window's status bar tells of a write that did not go as typed, hidden until
// it has something to tell: dark red on pale yellow inside a dark red border, so that it stays
// readable and apart from whatever else the bar shows, on every colour of the bar.
elided_label* write_warning_box(QWidget* parent);

// How long a status bar's message stays: long enough to notice it and read it whole, a few
// seconds and a second more for every 15 characters.
std::chrono::milliseconds time_to_read(const QString& message);

}  // namespace tarvic
