// Two arrow buttons beside a number edit that step its number inside a range. Unlike a spin box
// the edit keeps whatever is typed (empty, 0, a number past the range), so that the dialog can
// refuse it when it is confirmed rather than change it behind the user's back.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace tabrix {

class UpDown : public QWidget {
    Q_OBJECT

  public:
    // `buddy` (not owned) is the edit whose number the arrows and its Up and Down keys step.
    UpDown(QLineEdit* buddy, int minimum, int maximum, QWidget* parent = nullptr);

    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    // One step up (+1) or down (-1): the edit's number (0 when it holds none) moved by the step
    // and kept inside the range.
    void Step(int step);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* buddy_;
    QToolButton* up_;
    QToolButton* down_;
    int minimum_;
    int maximum_;
};

}  // namespace tabrix
