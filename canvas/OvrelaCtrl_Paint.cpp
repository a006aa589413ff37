// Painting the canvas: the composite is rendered into the back buffer only
// when something marked it dirty; the frames, the rubber band and the pivot's
// guides are drawn over the copy at every repaint.
#include "canvas/OvrelaCtrl.h"

#include "canvas/OvrelaView.h"
#include "document/OvrelaDoc.h"
#include "gui/AppSettings.h"
#include "model/KLayerC.h"
#include "render/ApplyEffectCache.h"

#include <QPainter>

#include <cmath>

namespace {

QPoint Rounded(KPointF p) {
    return {int(std::lround(p.x)), int(std::lround(p.y))};
}

// A closed outline of the four corners.
QPolygon Outline(const KCorners& corners) {
    QPolygon outline;
    for (const KPointF& corner : corners)
        outline << Rounded(corner);
    outline << outline.first();
    return outline;
}

// Dotted white on the background colour: the gaps show the background.
void DrawDotted(QPainter& painter, const std::vector<QPolygon>& outlines,
                const QColor& background) {
    QPen under(background, 1);
    under.setCosmetic(true);
    QPen dots(Qt::white, 1);
    dots.setCosmetic(true);
    dots.setDashPattern({1, 1});
    for (const QPolygon& outline : outlines) {
        painter.setPen(under);
        painter.drawPolyline(outline);
        painter.setPen(dots);
        painter.drawPolyline(outline);
    }
}

} // namespace

void COvrelaCtrl::paintEvent(QPaintEvent*) {
    const LayerListPtr list = CurrentList();
    if (compositeDirty)
        RenderComposite(list);
    QPainter painter(viewport());
    const int n = geometry.Magnification();
    const QRect shown = VisibleBufferRect();
    painter.drawImage(QRect(0, 0, shown.width() * n, shown.height() * n), backBuffer, shown);
    if (list && (pointerOverApp || drag.buttonDown))
        DrawOverlays(painter, *list);
}

// Enlarged, the window shows only the first 1/N of the buffer's rows and columns.
QRect COvrelaCtrl::VisibleBufferRect() const {
    const int n = geometry.Magnification();
    const QSize client = geometry.ClientSize();
    const QSize visible((client.width() + n - 1) / n, (client.height() + n - 1) / n);
    return QRect(QPoint(0, 0), visible.boundedTo(backBuffer.size()));
}

void COvrelaCtrl::RenderComposite(const LayerListPtr& list) {
    if (backBuffer.size() != geometry.BackBufferSize())
        backBuffer = QImage(geometry.BackBufferSize(), QImage::Format_RGB32);
    compositeDirty = false;
    const QRect visible = VisibleBufferRect();
    if (visible.isEmpty() || backBuffer.isNull())
        return;
    // The part of the buffer the window shows; nothing else is drawn.
    QImage surface(backBuffer.bits(), visible.width(), visible.height(), backBuffer.bytesPerLine(),
                   backBuffer.format());
    COvrelaDoc* doc = Document();
    if (!list || !doc || !doc->cacheMan) {
        DrawCheckerboard(surface, settings.CurrentPattern(), geometry.ScrollPosition(),
                         QRegion(surface.rect()));
        return;
    }
    const EffectCachePtr effects =
        doc->effectCache ? doc->effectCache : std::make_shared<CApplyEffectCache>();
    resizeCache.BeginPass();
    lowResCache.BeginPass();
    effects->BeginPass();
    const CImageResizeCacheHandle endResizePass(&resizeCache);
    const CLowResCacheHandle endLowResPass(&lowResCache);
    const CApplyEffectCacheHandle endEffectPass(effects.get(), false);
    const CResizeDrag resizing = ResizingLayer();
    const CCompositeScene scene{
        {geometry.Factor(), geometry.ScrollPosition(), CCanvasGeometry::margin},
        settings.CurrentPattern(),
        *doc->cacheMan,
        *effects,
        resizeCache,
        lowResCache,
        opaqueAreas,
        doc->Prompt(),
        doc->liveEdit != 0,
        settings.useLowRes,
        settings.pixelsRealTime,
        resizing.index,
        resizing.dragStartCentre};
    ::RenderComposite(surface, *list, scene);
    opaqueAreas.EndPass();
}

QPolygon COvrelaCtrl::FrameOutline(const KRectF& rect, float rotation,
                                   std::optional<KPointF> dragCentre) const {
    const float f = geometry.Factor();
    const KPointF topLeft = geometry.DocToClient({rect.x, rect.y});
    const KRectF onScreen{topLeft.x, topLeft.y, rect.width * f, rect.height * f};
    KCorners corners = RectCorners(onScreen);
    KPointF centre = RectCentre(onScreen);
    if (dragCentre) {
        const KPointF c = geometry.DocToClient({dragCentre->x + 0.5f, dragCentre->y + 0.5f});
        centre = {c.x - 0.5f, c.y - 0.5f};
    }
    RotatePoints(centre, corners, DegreesFromHundredths(rotation));
    return Outline(corners);
}

void COvrelaCtrl::DrawOverlays(QPainter& painter, const CKLayerList& list) {
    std::vector<QPolygon> grey;
    std::vector<QPolygon> red;
    const bool pivotShown = list.pivotMode && list.pivotPlaced;
    if (drag.buttonDown && drag.rubberBand) {
        const QPoint from(std::min(drag.pressDoc.x(), drag.lastDoc.x()),
                          std::min(drag.pressDoc.y(), drag.lastDoc.y()));
        const QPoint size = (drag.lastDoc - drag.pressDoc);
        const QPoint to = from + QPoint(std::abs(size.x()), std::abs(size.y()));
        const QPoint a = Rounded(geometry.DocToClient({float(from.x()), float(from.y())}));
        const QPoint b =
            Rounded(geometry.DocToClient({float(to.x()), float(to.y())})) - QPoint(1, 1);
        grey.push_back(QPolygon({a, QPoint(b.x(), a.y()), b, QPoint(a.x(), b.y()), a}));
    } else {
        bool layerSelected = false;
        for (int i = 1; i < list.Count(); ++i) {
            const CKLayer& layer = *list.layers[i];
            if (!list.IsSelected(i))
                continue;
            layerSelected = true;
            const KRectF rect =
                layer.HasPendingGeometry() ? layer.GetPendingRectF() : layer.GetRectF();
            const std::optional<KPointF> centre =
                IsResizeDragOf(i) ? std::optional(drag.dragStartCentre) : std::nullopt;
            (pivotShown && layer.HasPivot() ? red : grey)
                .push_back(FrameOutline(rect, layer.GetRotation(), centre));
        }
        if (!layerSelected && list.IsSelected(0)) {
            const CKLayerC& canvas = *list.Canvas();
            const CResizeDrag resizing = ResizingLayer();
            const QRect extent =
                canvas.pendingResize
                    ? QRect(canvas.pendingX, canvas.pendingY, canvas.pendingWidth,
                            canvas.pendingHeight)
                    : QRect(QPoint(0, 0),
                            list.GetCanvasSize(resizing.index, resizing.dragStartCentre));
            grey.push_back(FrameOutline({float(extent.x()), float(extent.y()),
                                         float(extent.width()), float(extent.height())},
                                        0, std::nullopt));
        }
    }
    if (pivotShown) {
        const KPointF p = geometry.DocToClient({list.pivotX + 0.5f, list.pivotY + 0.5f});
        const int x = int(p.x);
        const int y = int(p.y);
        const QSize client = geometry.ClientSize();
        red.push_back(QPolygon({QPoint(x, 0), QPoint(x, client.height() - 1)}));
        red.push_back(QPolygon({QPoint(0, y), QPoint(client.width() - 1, y)}));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawDotted(painter, grey, QColor(0x80, 0x80, 0x80));
    DrawDotted(painter, red, QColor(0xFF, 0, 0));
}
