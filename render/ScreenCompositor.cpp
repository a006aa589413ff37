#include "render/ScreenCompositor.h"

#include "imaging/CacheMan.h"
#include "imaging/RasterTarget.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"
#include "model/UserPrompt.h"
#include "render/ApplyEffectCache.h"
#include "render/BackgroundLevels.h"
#include "render/Calibration.h"
#include "render/CheckerPattern.h"
#include "render/Compositor.h"
#include "render/LowResCache.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int checkerCell = 16;

bool RowsOpaque(const QImage& picture, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        if (std::any_of(row, row + width, [](QRgb p) { return qAlpha(p) != 255; }))
            return false;
    }
    return true;
}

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

// The turn an image layer is drawn with.
struct Turn {
    float degrees = 0;
    bool folded = false;           // a half turn drawn as both flips
    std::optional<KPointF> centre; // the drag-start centre of a handle resize
};

// What is drawn in place of a picture not there yet, scaled over the layer's
// box: another zoom level of it, or the reduced copy standing in for it.
struct Substitute {
    QImage picture;
    float scaleX = 1; // canvas pixels a picture pixel covers
    float scaleY = 1;
    float alpha = 1; // the opacity still to apply
};

// One layer's part in a repaint.
struct PlannedLayer {
    std::shared_ptr<const CKLayerI> image;
    const CKLayerF* fill = nullptr;
    bool live = false;
    QImage picture; // the scaled picture a cached layer is drawn from
    Substitute substitute;
    Turn turn;
    QRect cover;   // canvas pixels the layer hides completely
    QRegion shown; // canvas pixels where nothing opaque lies in front of it
};

class Renderer {
public:
    Renderer(QImage& surface, const CKLayerList& list, const CCompositeScene& scene)
        : surface(surface), list(list), scene(scene), zoom(scene.placement.zoom),
          scroll(scene.placement.scroll), margin(scene.placement.margin),
          canvasRect(QPoint(0, 0), list.GetCanvasSize(scene.resizingIndex, scene.dragStartCentre)),
          wait(scene.prompt) {}

    // True when every layer was drawn from its own picture.
    bool Run() {
        Plan();
        const QRegion hidden = Occlude();
        const QRegion background = QRegion(surface.rect()) - OnSurface(hidden);
        if (scene.placement.seeThrough)
            ClearToTransparent(background);
        else
            DrawCheckerboard(surface, scene.pattern, scroll, background);
        CRasterTarget target(surface);
        target.TranslateWorld(margin - scroll.x(), margin - scroll.y());
        if (zoom < 1)
            target.ScaleWorld(zoom, zoom);
        // Blended, not replaced: a see-through canvas shows the checkerboard.
        const uint32_t colour = list.Canvas()->color;
        if (qAlpha(colour) != 0 && !scene.placement.seeThrough) {
            for (const QRect& part : QRegion(canvasRect) - hidden)
                target.FillRectangle(part, colour);
        }
        for (const PlannedLayer& layer : planned)
            Draw(target, layer);
        return complete;
    }

private:
    void ClearToTransparent(const QRegion& where) {
        QPainter painter(&surface);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setClipRegion(where);
        painter.fillRect(surface.rect(), Qt::transparent);
    }

    // Every layer's picture is found or made first, so that the layers in
    // front are known to be opaque before anything is drawn.
    void Plan() {
        for (int i = 1; i < list.Count(); ++i) {
            PlannedLayer layer;
            const LayerPtr& source = list.layers[i];
            if (source->hidden)
                continue;
            if (const auto* fill = dynamic_cast<const CKLayerF*>(source.get())) {
                layer.fill = fill;
                if (!fill->ellipse && qAlpha(fill->color) == 255)
                    layer.cover = Inside(QRect(fill->x, fill->y, fill->width, fill->height));
            } else if (auto image = std::dynamic_pointer_cast<const CKLayerI>(source)) {
                PlanImage(layer, std::move(image), i);
            }
            planned.push_back(std::move(layer));
        }
    }

    void PlanImage(PlannedLayer& layer, std::shared_ptr<const CKLayerI> image, int index) {
        float angle = 0;
        bool flipV = false;
        bool flipH = false;
        layer.turn.folded = image->GetEffectiveRotation(angle, flipV, flipH);
        layer.turn.degrees = DegreesFromHundredths(angle);
        if (index == scene.resizingIndex)
            layer.turn.centre = scene.dragStartCentre;
        layer.live = scene.liveEdit && list.IsSelected(index) &&
                     image->CanShowLive(scene.useLowRes, scene.pixelsRealTime);
        if (layer.live && scene.levels && !scene.cacheMan.PeekImage(image->imageKey)) {
            layer.live = false; // drawn live once its picture is there
            PlanSubstitute(layer, *image);
        } else if (!layer.live && scene.levels) {
            PlanInBackground(layer, image);
        } else if (!layer.live) {
            layer.picture = Picture(scene.resizeCache, image, std::min(zoom, 1.0f));
        }
        if (!layer.live && !layer.substitute.picture.isNull() && image->rotation == 0) {
            layer.cover = SubstituteCover(*image, layer.substitute);
        } else if (!layer.live) {
            if (image->rotation == 0 && !layer.picture.isNull()) {
                const QSize opaque = scene.opaque.Of(layer.picture);
                layer.cover = Inside(QRect(image->x, image->y, int(opaque.width() / Scale()),
                                           int(opaque.height() / Scale())));
            }
        }
        layer.image = std::move(image);
    }

    float Scale() const { return std::min(zoom, 1.0f); }

    // What an opaque substitute hides: its stretched pixels blend at their
    // edges, so a picture pixel more on every side is left out.
    QRect SubstituteCover(const CKLayerI& image, const Substitute& substitute) {
        const QSize opaque = scene.opaque.Of(substitute.picture);
        const int edge = int(std::ceil(std::max(substitute.scaleX, substitute.scaleY))) + 1;
        const QRect covered(image.x, image.y, int(float(opaque.width()) * substitute.scaleX),
                            int(float(opaque.height()) * substitute.scaleY));
        return Inside(covered.adjusted(edge, edge, -edge, -edge));
    }

    // The scaled picture when it is made or quick to make; otherwise it is
    // asked for and something stands in for it.
    void PlanInBackground(PlannedLayer& layer, const std::shared_ptr<const CKLayerI>& image) {
        if (const std::optional<QImage> found = scene.resizeCache.Find(*image, Scale())) {
            layer.picture = *found;
            return;
        }
        if (scene.levels->Ask(*image, Scale())) {
            PlanSubstitute(layer, *image);
            return;
        }
        const BitmapPtr stored = scene.cacheMan.PeekImage(image->imageKey);
        if (!stored && !scene.cacheMan.IsDecoding(image->imageKey))
            return; // a picture that cannot be had draws nothing, as ever
        const qint64 pixels = stored ? stored->PixelCount() : 0;
        if (stored && pixels <= pixelsAtOnce) {
            pixelsAtOnce -= pixels;
            layer.picture = Picture(scene.resizeCache, image, Scale());
            return;
        }
        if (stored)
            scene.levels->Request(image, Scale(), stored->Bitmap());
        PlanSubstitute(layer, *image);
    }

    // The nearest zoom level made, else the reduced copy standing in for the
    // picture, stretched over the layer's box; nothing when neither is there.
    void PlanSubstitute(PlannedLayer& layer, const CKLayerI& image) {
        complete = false;
        Substitute& substitute = layer.substitute;
        if (const auto nearest = scene.resizeCache.FindNearest(image, Scale())) {
            substitute.picture = nearest->picture; // its opacity is applied
        } else {
            substitute.picture = scene.cacheMan.StandIn(image.imageKey);
            substitute.alpha = OpacityFactor(image.opacity);
            if (HasEffects(image) && !substitute.picture.isNull()) {
                bool flipV = false;
                bool flipH = false;
                EffectiveFlips(image, flipV, flipH);
                substitute.picture =
                    MakeEffectVariant(substitute.picture, image.negative, flipV, flipH);
            }
        }
        if (substitute.picture.isNull())
            return;
        substitute.scaleX =
            float(image.naturalWidth) * image.scaleX / float(substitute.picture.width());
        substitute.scaleY =
            float(image.naturalHeight) * image.scaleY / float(substitute.picture.height());
    }

    // A rectangle of canvas pixels shrunk, when reduced, by a window pixel and
    // more on every side, so that it holds only pixels covered completely.
    QRect Inside(const QRect& rect) const {
        if (rect.isEmpty())
            return {};
        if (zoom >= 1)
            return rect & canvasRect;
        const int margin = int(std::ceil(1 / zoom)) + 1;
        return rect.adjusted(margin, margin, -margin, -margin) & canvasRect;
    }

    // Where each layer shows, from the front backwards; returns what the
    // layers hide of the canvas altogether.
    QRegion Occlude() {
        QRegion hidden;
        for (auto it = planned.rbegin(); it != planned.rend(); ++it) {
            it->shown = QRegion(canvasRect) - hidden;
            if (!it->cover.isEmpty())
                hidden |= it->cover;
        }
        return hidden;
    }

    // Canvas pixels as surface pixels, shrunk where they do not fall on whole ones.
    QRegion OnSurface(const QRegion& canvas) const {
        QRegion onSurface;
        const QPoint offset(margin - scroll.x(), margin - scroll.y());
        for (const QRect& r : canvas) {
            if (zoom >= 1) {
                onSurface |= r.translated(offset);
                continue;
            }
            const auto at = [&](int v, int shift) {
                return zoom * (float(v) - 0.5f) + float(shift);
            };
            const int left = int(std::ceil(at(r.left(), offset.x()))) + 1;
            const int top = int(std::ceil(at(r.top(), offset.y()))) + 1;
            const int right = int(std::floor(at(r.left() + r.width(), offset.x()))) - 1;
            const int bottom = int(std::floor(at(r.top() + r.height(), offset.y()))) - 1;
            if (right > left && bottom > top)
                onSurface |= QRect(left, top, right - left, bottom - top);
        }
        return onSurface;
    }

    template <class Cache>
    QImage Picture(Cache& cache, const std::shared_ptr<const CKLayerI>& image, float factor) {
        if (const std::optional<QImage> found = cache.Find(*image, factor))
            return *found;
        wait.Show();
        return cache.Create(scene.cacheMan, scene.effects, image, factor);
    }

    void Draw(CRasterTarget& target, const PlannedLayer& layer) {
        for (const QRect& part : layer.shown) {
            const int saved = target.Save();
            target.SetClipRect(part);
            if (layer.fill)
                DrawFill(target, *layer.fill);
            else if (layer.live)
                DrawLive(target, layer.image, layer.turn);
            else if (!layer.substitute.picture.isNull())
                DrawScaled(target, *layer.image, layer.substitute.picture, layer.substitute.scaleX,
                           layer.substitute.scaleY, layer.substitute.alpha, layer.turn);
            else if (layer.image)
                DrawCached(target, *layer.image, layer.picture, layer.turn);
            target.Restore(saved);
        }
    }

    static void DrawFill(CRasterTarget& target, const CKLayerF& fill) {
        const QRect rect(fill.x, fill.y, fill.width, fill.height);
        if (fill.ellipse)
            target.FillEllipse(rect, fill.color);
        else
            target.FillRectangle(rect, fill.color);
    }

    // At full resolution or from a reduced copy, with the layer's values as
    // they are this moment.
    void DrawLive(CRasterTarget& target, const std::shared_ptr<const CKLayerI>& layer,
                  const Turn& turn) {
        const CKLayerI& image = *layer;
        if (image.interpolate)
            target.SetInterpolation(InterpolationMode::HighQualityBilinear);
        const float factor = LowResFactor(image, scene.useLowRes, scene.pixelsRealTime);
        const QImage picture = factor == 1 ? scene.effects.GetPicture(scene.cacheMan, layer)
                                           : Picture(scene.lowResCache, layer, factor);
        if (picture.isNull())
            return;
        DrawScaled(target, image, picture, image.scaleX / factor, image.scaleY / factor,
                   OpacityFactor(image.opacity), turn);
    }

    // The picture with each of its pixels covering (sx, sy) canvas pixels,
    // placed and turned as the layer is.
    static void DrawScaled(CRasterTarget& target, const CKLayerI& image, const QImage& picture,
                           float sx, float sy, float alpha, const Turn& turn) {
        const int pw = picture.width();
        const int ph = picture.height();
        QTransform matrix;
        if (!turn.centre) {
            matrix = ImageLayerMatrix(float(image.x), float(image.y), pw, ph, sx, sy,
                                      image.rotation != 0, turn.degrees);
        } else {
            const KPointF c = *turn.centre;
            const float fromX = c.x - float(image.x);
            const float fromY = c.y - float(image.y);
            const float x = turn.folded ? float(pw) * sx - 1 - fromX : fromX;
            const float y = turn.folded ? float(ph) * sy - 1 - fromY : fromY;
            matrix.translate(c.x, c.y);
            matrix.rotate(turn.degrees);
            matrix.translate((sx - 1) / 2 - x, (sy - 1) / 2 - y);
            matrix.scale(sx, sy);
        }
        target.DrawImage(picture, QRectF(-0.5, -0.5, pw, ph), matrix, alpha);
    }

    // From the picture already scaled to the zoom with its opacity applied:
    // a copy, or one resampling when the layer is turned.
    void DrawCached(CRasterTarget& target, const CKLayerI& image, const QImage& picture,
                    const Turn& turn) const {
        if (picture.isNull())
            return;
        const float z = Scale();
        const int pw = picture.width();
        const int ph = picture.height();
        const float x = float(image.x);
        const float y = float(image.y);
        if (image.rotation == 0 && zoom >= 1) {
            target.DrawImage(picture, QRect(image.x, image.y, pw, ph));
            return;
        }
        if (image.rotation == 0) {
            target.TranslateWorld(x - 0.5, y - 0.5);
            target.ScaleWorld(1 / zoom, 1 / zoom);
            target.DrawImage(picture, QRectF(0, 0, pw, ph), QRectF(-0.5, -0.5, pw, ph));
            return;
        }
        QTransform matrix;
        if (!turn.centre) {
            const float gx = float(image.naturalWidth) * image.scaleX / 2 - 0.5f;
            const float gy = float(image.naturalHeight) * image.scaleY / 2 - 0.5f;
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

    QImage& surface;
    const CKLayerList& list;
    const CCompositeScene& scene;
    const float zoom;
    const QPoint scroll;
    const int margin;
    const QRect canvasRect;
    WaitCursorOnce wait;
    std::vector<PlannedLayer> planned;
    // Source pixels this repaint may still scale at once in background mode.
    qint64 pixelsAtOnce = CBackgroundLevels::pixelsAtOnce;
    bool complete = true;
};

} // namespace

QSize OpaqueExtent(const QImage& picture) {
    const int w = picture.width();
    const int h = picture.height();
    if (w > 0 && h > 0 && RowsOpaque(picture, w - 1, h - 1))
        return RowsOpaque(picture, w, h) ? QSize(w, h) : QSize(w - 1, h - 1);
    return {0, 0};
}

QSize COpaqueAreas::Of(const QImage& picture) {
    const auto found = known.find(picture.cacheKey());
    if (found != known.end()) {
        found->second.used = true;
        return found->second.opaque;
    }
    const QSize opaque = OpaqueExtent(picture);
    known[picture.cacheKey()] = {opaque, true};
    return opaque;
}

void COpaqueAreas::Note(const QImage& picture, QSize opaque) {
    known[picture.cacheKey()] = {opaque, true};
}

void COpaqueAreas::EndPass() {
    std::erase_if(known, [](const auto& entry) { return !entry.second.used; });
    for (auto& entry : known)
        entry.second.used = false;
}

void DrawCheckerboard(QImage& surface, const CCheckerPatternColors& pattern, QPoint scroll,
                      const QRegion& where) {
    if (where.isEmpty())
        return;
    // Cells whose column and row add up to an even number take the second colour.
    QImage tile(2 * checkerCell, 2 * checkerCell, QImage::Format_RGB32);
    tile.fill(CheckerColor(pattern.color1));
    QPainter tilePainter(&tile);
    tilePainter.fillRect(0, 0, checkerCell, checkerCell, CheckerColor(pattern.color2));
    tilePainter.fillRect(checkerCell, checkerCell, checkerCell, checkerCell,
                         CheckerColor(pattern.color2));
    tilePainter.end();
    QPainter painter(&surface);
    painter.setBrushOrigin(-scroll.x(), -scroll.y());
    // Rectangle by rectangle: clipped to a region, the fill would pass over
    // every row of the surface.
    const QBrush brush(tile);
    for (const QRect& part : where)
        painter.fillRect(part, brush);
}

bool RenderComposite(QImage& surface, const CKLayerList& list, const CCompositeScene& scene) {
    return Renderer(surface, list, scene).Run();
}
