// A one-line label that shows a long text (a path) shortened in the middle instead of
// widening the window; the whole text is its tooltip.
#pragma once

#include <QLabel>

namespace tabrix {

class ElidedLabel : public QLabel {
    Q_OBJECT

  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void SetFullText(const QString& text);
    const QString& FullText() const { return full_; }

    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Elide();

    QString full_;
};

}  // namespace tabrix
