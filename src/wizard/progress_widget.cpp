#include "wizard/progress_widget.h"

#include <QFontMetrics>
#include <QMetaObject>
#include <QPainter>

namespace tabrix {

namespace {

const QColor kLightGrey(192, 192, 192);  // the stock light-grey brush
const QColor kShadowGrey(130, 130, 130);
const QColor kTextBlue(0, 0, 255);

}  // namespace

ProgressWidget::ProgressWidget(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ProgressWidget::sizeHint() const {
    return QSize(200, fontMetrics().height() + 8);
}

void ProgressWidget::ShowPercent(int percent) {
    percent_ = percent;
    repaint();
}

void ProgressWidget::Clear() {
    percent_ = -1;
    repaint();
}

void ProgressWidget::paintEvent(QPaintEvent*) {
    if (percent_ < 0)
        return;
    const ProgressBarGeometry g = ComputeProgressBarGeometry(percent_, width(), height());
    const int w = width() - 1;
    const int h = height() - 1;
    const int x = g.filledWidth;
    QPainter painter(this);
    if (g.drawRaisedBlock) {
        // The shadow at the bottom and the right, the black frame, the white light at the top
        // and the left, and the grey face inside.
        painter.setPen(QPen(kShadowGrey, 3));
        painter.drawPolyline(QPolygon({QPoint(1, h - 1), QPoint(x - 2, h - 1), QPoint(x - 2, 1)}));
        painter.setPen(QPen(Qt::black, 1));
        painter.drawPolyline(
            QPolygon({QPoint(x, 0), QPoint(x, h), QPoint(0, h), QPoint(0, 0), QPoint(x - 1, 0)}));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawPolyline(QPolygon({QPoint(1, h - 2), QPoint(1, 1), QPoint(x - 2, 1)}));
        painter.fillRect(QRect(QPoint(2, 2), QPoint(x - 4, h - 3)), kLightGrey);
    }
    if (g.drawWhiteRest)
        painter.fillRect(QRect(QPoint(x + 1, 1), QPoint(w - 1, h - 1)), Qt::white);

    const QFontMetrics metrics(font());
    const int averageWidth = metrics.averageCharWidth();
    const int textX = w / 2 - 2 * averageWidth;
    const int textY = height() / 2 - metrics.height() / 2;
    painter.setPen(kTextBlue);
    painter.drawText(QPoint(textX, textY + metrics.ascent()),
                     QString::number(g.shownPercent) + QStringLiteral(" %"));
}

void WidgetProgressBar::Draw(int percent) {
    // A call queued for a widget that is gone is dropped with the widget's events.
    ProgressWidget* widget = widget_;
    QMetaObject::invokeMethod(
        widget, [widget, percent] { widget->ShowPercent(percent); }, Qt::AutoConnection);
}

}  // namespace tabrix
