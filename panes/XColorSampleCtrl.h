#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

// The colour dialog's swatch of the current ARGB colour over a checkerboard
// of 16-pixel cells, so that transparency shows.
class CXColorSampleCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CXColorSampleCtrl(QWidget* parent = nullptr);

    uint32_t Color() const { return color; }
    void SetColor(uint32_t argb);
    // The two colours of the checkerboard, as ARGB.
    void SetCheckerboard(uint32_t first, uint32_t second);
    // The 32 × 32 tile: first, with second in the top-right and bottom-left quarters.
    const QImage& CheckerTile() const { return tile; }

    QImage Render(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t color = 0xFFFFFFFF;
    QImage tile;
};
