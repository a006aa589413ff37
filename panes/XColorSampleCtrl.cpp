/*
 * Paints the current ARGB colour over a checkerboard tile, repainting only when the colour or the
 * tile changes.
 */
#include "panes/XColorSampleCtrl.h"

#include "panes/ColorSwatch.h"

#include <QPainter>

CXColorSampleCtrl::CXColorSampleCtrl(QWidget* parent) : QWidget(parent) {
    SetCheckerboard(0xFFFFFFFF, 0xFF000000);
}

void CXColorSampleCtrl::SetColor(uint32_t argb) {
    // An unchanged colour skips the repaint.
    if (argb == color)
        return;
    color = argb;
    update();
}

void CXColorSampleCtrl::SetCheckerboard(uint32_t first, uint32_t second) {
    // QColor::fromRgb ignores the alpha byte, so both cells are opaque.
    tile = CheckerQuarters(QSize(32, 32), QColor::fromRgb(first), QColor::fromRgb(second));
    update();
}

QImage CXColorSampleCtrl::Render(QSize size) const {
    return SwatchImage(size, color, QBrush(tile));
}

void CXColorSampleCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), Render(size()));
}
