#pragma once

#include "document/OvrelaDoc.h"
#include "model/DocView.h"
#include "render/PixelReadout.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QTreeWidget;

// The 情報 pane: what lies under the pointer on the canvas, layer by layer
// from the front to the canvas: the pixel of each visible layer's own picture
// (after its turn, flips and scale) and its colour, and the composite's
// colour. With 固定 on it stops following the pointer: a click on the canvas
// pins it to that pixel, and it reads that pixel again whenever the document
// changes. It only reads; nothing here changes the document.
class CInfoPane : public QWidget, public CDocView {
    Q_OBJECT
public:
    // readAt reads a canvas pixel out of the state the canvas shows.
    using ReadAt = std::function<CPixelReadout(QPoint doc)>;
    CInfoPane(COvrelaDoc& doc, ReadAt readAt, QWidget* parent = nullptr);
    ~CInfoPane() override;

    // The pointer moved over the canvas; followed unless 固定 is on.
    void ShowPointer(const CPixelReadout& readout);
    // The pointer left the canvas.
    void PointerLeft();
    // The left button went down on the canvas over doc; with 固定 on, the
    // pane is pinned there.
    void CanvasClicked(QPoint doc);

    bool Freezing() const;
    void SetFreezing(bool on);
    // The pixel the pane is pinned to, while it is.
    std::optional<QPoint> PinnedAt() const { return pinned; }
    // The rows as shown, for tests: layer name, pixel and colour texts.
    QStringList RowTexts(int row) const;
    int RowCount() const;
    QString PointText() const;

    // Wide enough for a layer's row with its whole colour text.
    QSize sizeHint() const override;

    void OnUpdate(CDocView* sender, int hint) override;
    void OnAppMessage(AppMessage) override {}

private:
    void Show(const CPixelReadout& readout);
    void ShowNothing();

    ReadAt readAt;
    QCheckBox* freeze = nullptr;
    QLabel* point = nullptr;
    QLabel* composite = nullptr;
    QTreeWidget* rows = nullptr;
    std::optional<QPoint> pinned;
    CDocViewLink link;
};
