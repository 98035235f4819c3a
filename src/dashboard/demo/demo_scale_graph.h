#pragma once
// The graph's demonstration window: a caption above a chart with three curves of its own.
// Started as a program, it then draws the three JEITA steps (run_JEITA_steps).

#include <QWidget>

namespace tarvic {

class Scale_Graph;

class Test_Scale_Graph : public QWidget {
    Q_OBJECT
  public:
    explicit Test_Scale_Graph(QWidget* parent = nullptr);

    Scale_Graph* graph() const { return graph_; }

    // The current staircase, the voltage staircase and the temperature marker, each announced
    // on the console.
    void run_JEITA_steps();

  private:
    Scale_Graph* graph_ = nullptr;
};

}  // namespace tarvic
