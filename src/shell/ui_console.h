#pragma once
// The console window: everything the program prints or logs, from every thread, including what
// was printed before the window was built (the log sink keeps the newest lines for it). It keeps
// the newest lines within the sink's limits (console::history_limit lines, and
// console::history_text_limit characters); everything also goes to standard error.

#include <memory>

#include "shell/shell_dialog.h"

class QTextBrowser;

namespace tarvic {

class Ui_Console : public shell_dialog {
    Q_OBJECT
  public:
    explicit Ui_Console(QWidget* parent = nullptr);
    ~Ui_Console() override;

    // Appends the text at the end (wherever the user has clicked or selected) and scrolls to it.
    void insert_text(const QString& text);
    // Logs one message at each level and prints one, to show what reaches the console: the
    // logged ones from INFO up, and the printed one.
    static void test();

    QTextBrowser* textBrowser = nullptr;

  protected:
    // Lines that came while the window was hidden were scrolled to in a view of another size.
    void showEvent(QShowEvent* event) override;

  private:
    void drop_oldest_lines();
    void scroll_to_end();
    struct mailbox;
    void take_lines();

    std::shared_ptr<mailbox> mailbox_;
    int listener_id_ = 0;
};

}  // namespace tarvic
