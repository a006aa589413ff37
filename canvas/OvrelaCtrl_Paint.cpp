// Painting the canvas: the composite is rendered into the back buffer only
// when something marked it dirty; the frames, the rubber band and the pivot's
// guides are drawn over the copy at every repaint.
#include "canvas/OvrelaCtrl.h"

#include "canvas/OvrelaView.h"
#include "document/OvrelaDoc.h"
#include "gui/AppSettings.h"
#include "imaging/RasterTarget.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "model/UserPrompt.h"
#include "render/ApplyEffectCache.h"
#include "render/Calibration.h"
#include "render/Compositor.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int checkerCell = 16;

// Shows the wait cursor from the first slow step of a repaint to its end.
class WaitCursorOnce {
public:
    explicit WaitCursorOnce(CUserPrompt& prompt) : prompt(prompt) {}
    ~WaitCursorOnce() {
        if (shown)
            prompt.EndWait();
    }
    WaitCursorOnce(const WaitCursorOnce&) = delete;
    WaitCursorOnce& operator=(const WaitCursorOnce&) = delete;

    void Show() {
        if (!shown)
            prompt.BeginWait();
        shown = true;
    }

private:
    CUserPrompt& prompt;
    bool shown = false;
};

// Everything drawing one image layer needs during one repaint.
struct LayerPainter {
    CRasterTarget& target;
    CCacheMan& cacheMan;
    CApplyEffectCache& effects;
    CImageResizeCache& resizeCache;
    CLowResCache& lowResCache;
    WaitCursorOnce& wait;
    float zoom;
    bool liveEdit;
    bool useLowRes;
    int64_t pixelsRealTime;

    // centre: the drag-start centre when the layer is being resized by a
    // handle; it is then turned about that point instead of its own centre.
    void Draw(const std::shared_ptr<const CKLayerI>& layer, std::optional<KPointF> centre) {
        float angle = 0;
        bool flipV = false;
        bool flipH = false;
        const bool folded = layer->GetEffectiveRotation(angle, flipV, flipH);
        const Turn turn{DegreesFromHundredths(angle), folded, centre};
        if (liveEdit && layer->renderMark && layer->CanShowLive(useLowRes, pixelsRealTime))
            DrawLive(layer, turn);
        else
            DrawCached(layer, turn);
    }

private:
    struct Turn {
        float degrees;
        bool folded;
        std::optional<KPointF> centre;
    };

    template <class Cache>
    QImage Picture(Cache& cache, const std::shared_ptr<const CKLayerI>& layer, float factor) {
        if (const std::optional<QImage> found = cache.Find(*layer, factor))
            return *found;
        wait.Show();
        return cache.Create(cacheMan, effects, layer, factor);
    }

    // At full resolution or from a reduced copy, with the layer's values as
    // they are this moment.
    void DrawLive(const std::shared_ptr<const CKLayerI>& layer, const Turn& turn) {
        const int saved = target.Save();
        if (layer->interpolate)
            target.SetInterpolation(InterpolationMode::HighQualityBilinear);
        const float factor = LowResFactor(*layer, useLowRes, pixelsRealTime);
        const QImage picture =
            factor == 1 ? effects.GetPicture(cacheMan, layer) : Picture(lowResCache, layer, factor);
        if (!picture.isNull()) {
            const float sx = layer->scaleX / factor;
            const float sy = layer->scaleY / factor;
            const int pw = picture.width();
            const int ph = picture.height();
            QTransform matrix;
            if (!turn.centre) {
                matrix = ImageLayerMatrix(float(layer->x), float(layer->y), pw, ph, sx, sy,
                                          layer->rotation != 0, turn.degrees);
            } else {
                const KPointF c = *turn.centre;
                const float fromX = c.x - float(layer->x);
                const float fromY = c.y - float(layer->y);
                const float x = turn.folded ? float(pw) * sx - 1 - fromX : fromX;
                const float y = turn.folded ? float(ph) * sy - 1 - fromY : fromY;
                matrix.translate(c.x, c.y);
                matrix.rotate(turn.degrees);
                matrix.translate((sx - 1) / 2 - x, (sy - 1) / 2 - y);
                matrix.scale(sx, sy);
            }
            target.DrawImage(picture, QRectF(-0.5, -0.5, pw, ph), matrix,
                             OpacityFactor(layer->opacity));
        }
        target.Restore(saved);
    }

    // From the picture already scaled to the zoom with its opacity applied:
    // a copy, or one resampling when the layer is turned.
    void DrawCached(const std::shared_ptr<const CKLayerI>& layer, const Turn& turn) {
        const float z = std::min(zoom, 1.0f);
        const QImage picture = Picture(resizeCache, layer, z);
        if (picture.isNull())
            return;
        const int pw = picture.width();
        const int ph = picture.height();
        const float x = float(layer->x);
        const float y = float(layer->y);
        const int saved = target.Save();
        if (layer->rotation == 0 && zoom >= 1) {
            target.DrawImage(picture, QRect(layer->x, layer->y, pw, ph));
        } else if (layer->rotation == 0) {
            target.TranslateWorld(x - 0.5, y - 0.5);
            target.ScaleWorld(1 / zoom, 1 / zoom);
            target.DrawImage(picture, QRectF(0, 0, pw, ph), QRectF(-0.5, -0.5, pw, ph));
        } else {
            QTransform matrix;
            if (!turn.centre) {
                const float gx = float(layer->naturalWidth) * layer->scaleX / 2 - 0.5f;
                const float gy = float(layer->naturalHeight) * layer->scaleY / 2 - 0.5f;
                matrix.translate(x + gx, y + gy);
                matrix.rotate(turn.degrees);
                matrix.translate(-gx, -gy);
            } else {
                const KPointF c = *turn.centre;
                matrix.translate(c.x, c.y);
                matrix.rotate(turn.degrees);
                if (turn.folded)
                    matrix.translate(-(float(pw) / z - 1 - (c.x - x)),
                                     -(float(ph) / z - 1 - (c.y - y)));
                else
                    matrix.translate(x - c.x, y - c.y);
            }
            if (zoom < 1) {
                matrix.translate((1 / zoom - 1) / 2, (1 / zoom - 1) / 2);
                matrix.scale(1 / zoom, 1 / zoom);
            }
            target.DrawImage(picture, QRectF(-0.5, -0.5, pw, ph), matrix);
        }
        target.Restore(saved);
    }
};

void DrawFill(CRasterTarget& target, const CKLayerF& fill) {
    const QRect rect(fill.x, fill.y, fill.width, fill.height);
    if (fill.ellipse)
        target.FillEllipse(rect, fill.color);
    else
        target.FillRectangle(rect, fill.color);
}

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

void COvrelaCtrl::DrawCheckerboard(QImage& surface) const {
    // The cells move with the scroll position and keep their size at every zoom.
    const CCheckerPatternColors& pattern = settings.CurrentPattern();
    QImage tile(2 * checkerCell, 2 * checkerCell, QImage::Format_RGB32);
    tile.fill(CheckerColor(pattern.color1));
    QPainter tilePainter(&tile);
    tilePainter.fillRect(0, 0, checkerCell, checkerCell, CheckerColor(pattern.color2));
    tilePainter.fillRect(checkerCell, checkerCell, checkerCell, checkerCell,
                         CheckerColor(pattern.color2));
    tilePainter.end();
    QPainter painter(&surface);
    const QPoint scroll = geometry.ScrollPosition();
    painter.setBrushOrigin(-scroll.x(), -scroll.y());
    painter.fillRect(surface.rect(), QBrush(tile));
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
    DrawCheckerboard(surface);
    COvrelaDoc* doc = Document();
    if (!list || !doc || !doc->cacheMan)
        return;

    CRasterTarget target(surface);
    const QPoint scroll = geometry.ScrollPosition();
    const float f = geometry.Factor();
    target.TranslateWorld(CCanvasGeometry::margin - scroll.x(),
                          CCanvasGeometry::margin - scroll.y());
    if (f < 1)
        target.ScaleWorld(f, f);
    const CResizeDrag resizing = ResizingLayer();
    const QRect canvasRect(QPoint(0, 0),
                           list->GetCanvasSize(resizing.index, resizing.dragStartCentre));
    target.SetClipRect(canvasRect);
    // Blended, not replaced: a see-through canvas shows the checkerboard.
    const uint32_t colour = list->Canvas()->color;
    if (qAlpha(colour) != 0)
        target.FillRectangle(canvasRect, colour);
    list->MarkSelectedForRender();

    const EffectCachePtr effects =
        doc->effectCache ? doc->effectCache : std::make_shared<CApplyEffectCache>();
    resizeCache.BeginPass();
    lowResCache.BeginPass();
    effects->BeginPass();
    const CImageResizeCacheHandle endResizePass(&resizeCache);
    const CLowResCacheHandle endLowResPass(&lowResCache);
    const CApplyEffectCacheHandle endEffectPass(effects.get(), false);
    WaitCursorOnce wait(doc->Prompt());
    LayerPainter painter{target,
                         *doc->cacheMan,
                         *effects,
                         resizeCache,
                         lowResCache,
                         wait,
                         f,
                         doc->liveEdit != 0,
                         settings.useLowRes,
                         settings.pixelsRealTime};
    for (int i = 1; i < list->Count(); ++i) {
        const LayerPtr& layer = list->layers[i];
        if (const auto image = std::dynamic_pointer_cast<const CKLayerI>(layer)) {
            const std::optional<KPointF> centre =
                IsResizeDragOf(i) ? std::optional(drag.dragStartCentre) : std::nullopt;
            painter.Draw(image, centre);
        } else if (const auto* fill = dynamic_cast<const CKLayerF*>(layer.get())) {
            DrawFill(target, *fill);
        }
    }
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

void COvrelaCtrl::DrawOverlays(QPainter& painter, CKLayerList& list) {
    std::vector<QPolygon> grey;
    std::vector<QPolygon> red;
    const bool pivotShown = list.pivotMode && list.pivotPlaced;
    list.MarkSelectedForRender();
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
            if (!layer.renderMark)
                continue;
            layerSelected = true;
            const KRectF rect =
                layer.HasPendingGeometry() ? layer.GetPendingRectF() : layer.GetRectF();
            const std::optional<KPointF> centre =
                IsResizeDragOf(i) ? std::optional(drag.dragStartCentre) : std::nullopt;
            (pivotShown && layer.HasPivot() ? red : grey)
                .push_back(FrameOutline(rect, layer.GetRotation(), centre));
        }
        if (!layerSelected && list.layers[0]->renderMark) {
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
