#include "wizard/color_button.h"

#include <QPainter>

namespace tabrix {

ColorButton::ColorButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
}

void ColorButton::SetColor(const QColor& color) {
    color_ = color;
    update();
}

QSize ColorButton::sizeHint() const {
    return QSize(56, QPushButton::sizeHint().height());
}

void ColorButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    const QRect inside = rect().adjusted(3, 3, -3, -3);
    painter.fillRect(inside,
                     isEnabled() ? color_ : palette().color(QPalette::Disabled, QPalette::Button));
    // A thin frame keeps a colour like the button's own visible.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(inside.adjusted(0, 0, -1, -1));
}

QColor ColorOfRgb(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

std::uint32_t RgbOfColor(const QColor& color) {
    return static_cast<std::uint32_t>(color.red()) |
           (static_cast<std::uint32_t>(color.green()) << 8) |
           (static_cast<std::uint32_t>(color.blue()) << 16);
}

}  // namespace tabrix
