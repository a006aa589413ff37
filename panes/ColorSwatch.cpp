/*
 * Paints a colour swatch from a stored ARGB value and two checker colours. Render builds a
 * four-quarter checker at the requested size and lays it under the colour only when alpha is below
 * 255, and paintEvent draws that picture, so the setters only store state and schedule a repaint.
 */
#include "panes/ColorSwatch.h"

#include <QPainter>

QImage CheckerQuarters(QSize size, const QColor& first, const QColor& second) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(first);
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    QPainter painter(&image);
    // With an odd size the right and bottom parts take the extra pixel: 5 × 3 splits at 2 and 1,
    // so the top-right quarter is 3 × 1.
    painter.fillRect(QRect(halfWidth, 0, size.width() - halfWidth, halfHeight), second);
    painter.fillRect(QRect(0, halfHeight, halfWidth, size.height() - halfHeight), second);
    return image;
}

QImage SwatchImage(QSize size, uint32_t argb, const QBrush& checker) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    if (qAlpha(argb) != 255)
        painter.fillRect(image.rect(), checker);
    painter.fillRect(image.rect(), QColor::fromRgba(argb));
    return image;
}

CColorSwatch::CColorSwatch(QWidget* parent) : QWidget(parent) {}

void CColorSwatch::SetColor(uint32_t argb) {
    if (argb == color)
        return;
    color = argb;
    update();
}

void CColorSwatch::SetCheckerboard(const QColor& first, const QColor& second) {
    this->first = first;
    this->second = second;
    update();
}

QImage CColorSwatch::Render(QSize size) const {
    return SwatchImage(size, color, QBrush(CheckerQuarters(size, first, second)));
}

void CColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), Render(size()));
}
