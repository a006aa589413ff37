/*
 * Turns a screen capture into an image layer. PlaceCapture maps the captured screen area through
 * the canvas view to a document position and scales, CaptureLayerName names the layer by its time,
 * and AddCapturedPicture stores the picture and inserts it as one undo step. DraggedArea turns a
 * drag in any direction into the rectangle it chose.
 */
#include "edits/CaptureEdits.h"

#include "document/OvrelaDoc.h"
#include "exchange/Import.h"
#include "imaging/BitmapHolder.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>

CCapturePlacement PlaceCapture(const QRect& area, QSize pictureSize, const CScreenView& view) {
    CCapturePlacement placement;
    // A zoom of zero or less, or an empty picture, gives the default placement: the origin at
    // scale 1.
    if (view.zoom <= 0 || pictureSize.isEmpty())
        return placement;
    // The canvas maps window pixels to document pixels linearly at 1 / zoom.
    const QPoint offset = area.topLeft() - view.windowOrigin;
    // Offset 50 points at zoom 2 from docAtOrigin.x 10 gives x 10 + 25 = 35.
    placement.position = QPoint(int(std::lround(view.docAtOrigin.x + offset.x() / view.zoom)),
                                int(std::lround(view.docAtOrigin.y + offset.y() / view.zoom)));
    // A 200-point-wide area at zoom 2 covers 100 document pixels; a 400-pixel-wide picture from a
    // high-density screen then gets scaleX 0.25.
    placement.scaleX = area.width() / view.zoom / pictureSize.width();
    placement.scaleY = area.height() / view.zoom / pictureSize.height();
    return placement;
}

QString CaptureLayerName(const QDateTime& when) {
    // A colon would cut the name where layer names from paths are cut.
    return QCoreApplication::translate("CaptureEdits", "画面 %1")
        .arg(when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
}

bool AddCapturedPicture(COvrelaDoc& doc, CDocView* sender, const QImage& picture,
                        const QString& name, const std::optional<CCapturePlacement>& placement,
                        std::optional<QPoint> toward) {
    auto holder = std::make_shared<CBitmapHolder>();
    if (!doc.cacheMan || !holder->CopyFrom(picture))
        return false;
    const ImageLayerPtr layer = CreateImageLayer(doc.cacheMan, holder, name);
    if (!layer)
        return false;
    if (placement) {
        layer->x = placement->position.x();
        layer->y = placement->position.y();
        layer->SetScaleXValue(float(placement->scaleX), false);
        layer->SetScaleYValue(float(placement->scaleY), false);
    }
    // The layer is made and placed before the edit, so a failure to store it returns false with no
    // undo step.
    doc.DoEdit(sender, HINT_ALL, [&](CKLayerList& list) {
        list.InsertLayers({layer}, -1, false);
        // Only a picture without a placement is moved toward the point.
        if (!placement && toward)
            MoveBlockToward(list, *toward);
    });
    return true;
}

QRect DraggedArea(QPoint from, QPoint to) {
    const QPoint topLeft(std::min(from.x(), to.x()), std::min(from.y(), to.y()));
    // From (10, 5) to (4, 9) gives top-left (4, 5) and size 6 × 4, the far point excluded.
    const QSize size(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    return QRect(topLeft, size);
}
