// The wizard's progress bar: a widget that paints the bar of a run at its percentage (the
// raised block, the white rest and the blue text), and the ProgressBar that the run updates
// from its own thread.
#pragma once

#include <QWidget>

#include "engine/progress.h"

namespace tabrix {

class ProgressWidget : public QWidget {
    Q_OBJECT

  public:
    explicit ProgressWidget(QWidget* parent = nullptr);

    // Shows the bar at `percent` and repaints it at once. Before the first call (or after
    // Clear) nothing is drawn.
    void ShowPercent(int percent);
    void Clear();
    int Percent() const { return percent_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int percent_ = -1;
};

// The ProgressBar of one run: each new percentage reaches the widget through its event loop
// (queued when the run is on another thread), so the run never waits for the window.
// REQUIRES: the widget outlives the run.
class WidgetProgressBar : public ProgressBar {
  public:
    explicit WidgetProgressBar(ProgressWidget* widget) : widget_(widget) {}

  protected:
    void Draw(int percent) override;

  private:
    ProgressWidget* widget_;
};

}  // namespace tabrix
