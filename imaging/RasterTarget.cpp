#include "imaging/RasterTarget.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The raster engine puts pixel centres at +0.5.
constexpr qreal kHalf = 0.5;
// Aliased fills: edges through pixel centres include the left and top pixels and
// leave out the right and bottom ones, so (x, y, w, h) covers exactly w × h pixels.
// The engine fills paths on a grid of 1/64 pixel; a nudge of one step decides.
constexpr qreal kFillNudge = 1.0 / 64;

const QTransform& ToEngine() {
    static const QTransform shift = QTransform::fromTranslate(kHalf, kHalf);
    return shift;
}

const QTransform& FromEngine() {
    static const QTransform shift = QTransform::fromTranslate(-kHalf, -kHalf);
    return shift;
}

bool IsFinite(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
           std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy());
}

bool IsUsableRect(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height()) && r.width() > 0 && r.height() > 0;
}

// How much the picture is shrunk along its own axes; 1 where it is not.
qreal Reduction(qreal axisLength) {
    return axisLength < 1 ? axisLength : 1;
}

// Pixel edges map to pixel edges: image point u lands at (u + 0.5) * factor - 0.5.
QTransform EdgeScale(qreal fx, qreal fy) {
    return QTransform(fx, 0, 0, fy, kHalf * fx - kHalf, kHalf * fy - kHalf);
}

// Whether the transform carries pixel centres onto pixel centres one to one: a
// turn by a multiple of 90 degrees, any mirroring and a shift by whole pixels.
bool MovesWholePixels(const QTransform& t) {
    const auto unit = [](qreal v) { return v == 1 || v == -1; };
    const auto whole = [](qreal v) { return v == std::round(v) && std::abs(v) < (1 << 30); };
    const bool straight = unit(t.m11()) && unit(t.m22()) && t.m12() == 0 && t.m21() == 0;
    const bool across = unit(t.m12()) && unit(t.m21()) && t.m11() == 0 && t.m22() == 0;
    return t.isAffine() && (straight || across) && whole(t.dx()) && whole(t.dy());
}

// The whole pixels source covers, when its edges lie between pixels of image.
std::optional<QRect> WholePixels(const QRectF& source, const QImage& image) {
    const QRectF pixels = source.translated(kHalf, kHalf);
    if (pixels.left() < 0 || pixels.top() < 0 || pixels.right() > image.width() ||
        pixels.bottom() > image.height())
        return std::nullopt;
    const QRect whole(int(std::round(pixels.x())), int(std::round(pixels.y())),
                      int(std::round(pixels.width())), int(std::round(pixels.height())));
    if (QRectF(whole) != pixels)
        return std::nullopt;
    return whole;
}

// Pixel (i, j) of image, premultiplied.
QRgb PremultipliedPixel(const QImage& image, int i, int j) {
    const auto raw = [&] { return reinterpret_cast<const QRgb*>(image.constScanLine(j))[i]; };
    switch (image.format()) {
    case QImage::Format_ARGB32_Premultiplied:
        return raw();
    case QImage::Format_ARGB32:
        return qPremultiply(raw());
    case QImage::Format_RGB32:
        return raw() | 0xFF000000u;
    default:
        return qPremultiply(image.pixel(i, j));
    }
}

// Draws the part of image that t moves by whole pixels (source pixel (i, j) has
// its centre at (i, j)), each pixel with its value, a band of rows at a time so
// that no turned copy of the whole picture is made.
bool DrawMovedPixels(QPainter& painter, const QImage& image, const QRect& part,
                     const QTransform& t) {
    const QPointF a = t.map(QPointF(part.topLeft()));
    const QPointF b = t.map(QPointF(part.bottomRight()));
    const QRect lands(QPoint(int(std::min(a.x(), b.x())), int(std::min(a.y(), b.y()))),
                      QPoint(int(std::max(a.x(), b.x())), int(std::max(a.y(), b.y()))));
    if (t.m11() == 1 && t.m22() == 1) { // a plain shift the engine copies as it is
        painter.resetTransform();
        painter.drawImage(lands.topLeft(), image, part);
        return true;
    }
    constexpr int bandRows = 64;
    QImage band(lands.width(), std::min(bandRows, lands.height()),
                QImage::Format_ARGB32_Premultiplied);
    if (band.isNull())
        return false;
    // Along a row of the result the source moves by (di, dj) a pixel.
    const QTransform back = t.inverted();
    const int di = int(back.m11()), dj = int(back.m12());
    painter.resetTransform();
    for (int top = lands.top(); top <= lands.bottom(); top += bandRows) {
        const int rows = std::min(bandRows, lands.bottom() + 1 - top);
        for (int r = 0; r < rows; ++r) {
            const QPointF start = back.map(QPointF(lands.left(), top + r));
            auto* to = reinterpret_cast<QRgb*>(band.scanLine(r));
            for (int x = 0; x < lands.width(); ++x)
                to[x] = PremultipliedPixel(image, int(start.x()) + x * di, int(start.y()) + x * dj);
        }
        painter.drawImage(QPoint(lands.left(), top), band, QRect(0, 0, lands.width(), rows));
    }
    return true;
}

// The pixels whose centres lie inside edges: a centre on the left or top edge
// is inside, one on the right or bottom edge outside.
QRect PixelsByCentre(const QRectF& edges) {
    const auto centre = [](qreal v) {
        return int(std::clamp<qreal>(std::ceil(v), -(1 << 30), 1 << 30));
    };
    return QRect(QPoint(centre(edges.left()), centre(edges.top())),
                 QPoint(centre(edges.right()) - 1, centre(edges.bottom()) - 1));
}

} // namespace

QTransform RectToRect(const QRectF& source, const QRectF& dest) {
    const qreal fx = dest.width() / source.width();
    const qreal fy = dest.height() / source.height();
    return QTransform(fx, 0, 0, fy, dest.x() - source.x() * fx, dest.y() - source.y() * fy);
}

CRasterTarget::CRasterTarget(QImage& image) {
    if (!image.isNull())
        painter.begin(&image);
}

bool CRasterTarget::Ready() {
    if (painter.isActive())
        return true;
    Fail(RasterStatus::NotOpen);
    return false;
}

void CRasterTarget::SetClipRect(const QRect& rect) {
    if (!Ready())
        return;
    const QRectF edges(rect.x() - kHalf, rect.y() - kHalf, rect.width(), rect.height());
    const QTransform toDevice = state.world * ToEngine();
    painter.resetTransform();
    if (toDevice.type() <= QTransform::TxScale) {
        const QRectF device = toDevice.mapRect(edges);
        painter.setClipRect(QRect(QPoint(qRound(device.left()), qRound(device.top())),
                                  QPoint(qRound(device.right()) - 1, qRound(device.bottom()) - 1)),
                            Qt::ReplaceClip);
        return;
    }
    QPainterPath path;
    path.addPolygon(toDevice.map(QPolygonF(edges)));
    painter.setClipPath(path, Qt::ReplaceClip);
}

void CRasterTarget::ResetClip() {
    if (Ready())
        painter.setClipping(false);
}

int CRasterTarget::Save() {
    saved.push_back(state);
    if (painter.isActive())
        painter.save();
    return int(saved.size());
}

void CRasterTarget::Restore(int savedState) {
    if (savedState < 1 || savedState > int(saved.size())) {
        Fail(RasterStatus::InvalidParameter);
        return;
    }
    while (int(saved.size()) >= savedState) {
        state = saved.back();
        saved.pop_back();
        if (painter.isActive())
            painter.restore();
    }
}

void CRasterTarget::Clear(QRgb argb) {
    if (!Ready())
        return;
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(0, 0, painter.device()->width(), painter.device()->height()),
                     QColor::fromRgba(argb));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CRasterTarget::FillRectangle(const QRect& rect, QRgb argb) {
    FillRectangles(std::span<const QRect>(&rect, 1), argb);
}

void CRasterTarget::FillRectangles(std::span<const QRect> rects, QRgb argb) {
    QPainterPath path;
    for (const QRect& r : rects)
        path.addRect(QRectF(r));
    Fill(path, argb);
}

void CRasterTarget::FillEllipse(const QRect& bounds, QRgb argb) {
    QPainterPath path;
    path.addEllipse(QRectF(bounds));
    Fill(path, argb);
}

void CRasterTarget::Fill(const QPainterPath& path, QRgb argb) {
    if (!Ready())
        return;
    if (!IsFinite(state.world)) {
        Fail(RasterStatus::InvalidParameter);
        return;
    }
    const bool smooth = state.smoothing == SmoothingMode::AntiAlias;
    const qreal shift = smooth ? kHalf : kHalf - kFillNudge;
    painter.setTransform(state.world * QTransform::fromTranslate(shift, shift));
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setOpacity(1);
    painter.fillPath(path, QColor::fromRgba(argb));
}

void CRasterTarget::DrawImage(const QImage& image, const QRectF& source, const QTransform& matrix,
                              float alpha) {
    Paint(image, source, matrix, alpha);
}

void CRasterTarget::DrawImage(const QImage& image, const QRect& dest) {
    const QRectF edges(-kHalf, -kHalf, image.width(), image.height());
    DrawImage(image, QRectF(dest).translated(-kHalf, -kHalf), edges);
}

void CRasterTarget::DrawImage(const QImage& image, const QRectF& dest, const QRectF& source) {
    if (!IsUsableRect(source) || !IsUsableRect(dest)) {
        Fail(RasterStatus::InvalidParameter);
        return;
    }
    Paint(image, source, RectToRect(source, dest), 1);
}

void CRasterTarget::Paint(const QImage& image, const QRectF& source, const QTransform& toWorld,
                          float alpha) {
    if (!Ready())
        return;
    const QTransform toDevice = toWorld * state.world;
    if (image.isNull() || !IsUsableRect(source) || !IsFinite(toDevice) ||
        !toDevice.isInvertible() || !std::isfinite(alpha)) {
        Fail(RasterStatus::InvalidParameter);
        return;
    }
    if (const auto part = WholePixels(source, image); part && MovesWholePixels(toDevice)) {
        // Every pixel keeps its value exactly: moved, not resampled.
        painter.setOpacity(alpha);
        if (!DrawMovedPixels(painter, image, *part, toDevice))
            Fail(RasterStatus::OutOfMemory);
        return;
    }
    QImage picture = image;
    QRectF from = source;
    QTransform chain = toDevice;
    const qreal fx = Reduction(std::hypot(toDevice.m11(), toDevice.m12()));
    const qreal fy = Reduction(std::hypot(toDevice.m21(), toDevice.m22()));
    if (state.interpolation == InterpolationMode::HighQualityBilinear && (fx < 1 || fy < 1)) {
        // Average the picture down first so that reducing takes every source
        // pixel into account, then resample the reduced copy.
        const int w = std::max(1, int(std::ceil(image.width() * fx)));
        const int h = std::max(1, int(std::ceil(image.height() * fy)));
        picture = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (picture.isNull()) {
            Fail(RasterStatus::OutOfMemory);
            return;
        }
        const QTransform shrink = EdgeScale(qreal(w) / image.width(), qreal(h) / image.height());
        from = shrink.mapRect(source);
        chain = shrink.inverted() * toDevice;
    }
    // Aliased and unturned, the picture covers the pixels whose centres lie
    // inside its edges, as fills do; the engine would add a pixel where an
    // edge runs through centres.
    const bool edgesByCentre =
        state.smoothing == SmoothingMode::None && toDevice.type() <= QTransform::TxScale;
    if (edgesByCentre) {
        painter.save();
        painter.resetTransform();
        painter.setClipRect(PixelsByCentre(toDevice.mapRect(source)), Qt::IntersectClip);
    }
    painter.setTransform(FromEngine() * chain * ToEngine());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, state.smoothing == SmoothingMode::AntiAlias);
    painter.setOpacity(alpha);
    const QRectF engineRect = from.translated(kHalf, kHalf);
    painter.drawImage(engineRect, picture, engineRect);
    if (edgesByCentre)
        painter.restore();
}
