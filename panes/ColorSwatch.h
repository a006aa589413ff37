#pragma once

#include <QColor>
#include <QWidget>

#include <cstdint>

class QBrush;
class QImage;

// A 2 × 2 checkerboard of size, split at its midpoints: first at the top left
// and bottom right, second at the top right and bottom left, both opaque.
QImage CheckerQuarters(QSize size, const QColor& first, const QColor& second);

// An opaque picture of an ARGB colour: a colour that is not opaque is blended
// over the checker brush.
QImage SwatchImage(QSize size, uint32_t argb, const QBrush& checker);

// A small owner-drawn swatch of an ARGB colour (0xAARRGGBB). A colour that is
// not opaque shows a 2 × 2 checkerboard of the current pattern through it.
class CColorSwatch : public QWidget {
    Q_OBJECT
public:
    explicit CColorSwatch(QWidget* parent = nullptr);

    uint32_t Color() const { return color; }
    void SetColor(uint32_t argb);
    void SetCheckerboard(const QColor& first, const QColor& second);

    // What the swatch shows at size, as an opaque picture.
    QImage Render(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t color = 0xFF000000;
    QColor first = Qt::white;
    QColor second = Qt::black;
};
