// A push button that shows a colour: its inside, 3 pixels in from its edge, is filled with it.
#pragma once

#include <QColor>
#include <QPushButton>

namespace tabrix {

class ColorButton : public QPushButton {
    Q_OBJECT

  public:
    explicit ColorButton(QWidget* parent = nullptr);

    void SetColor(const QColor& color);
    const QColor& Color() const { return color_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor color_ = Qt::black;
};

// Colours as the settings hold them, 0x00BBGGRR.
QColor ColorOfRgb(std::uint32_t bgr);
std::uint32_t RgbOfColor(const QColor& color);

}  // namespace tabrix
