#include "imaging/RasterTarget.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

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
    painter.setTransform(FromEngine() * chain * ToEngine());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, state.smoothing == SmoothingMode::AntiAlias);
    painter.setOpacity(alpha);
    const QRectF engineRect = from.translated(kHalf, kHalf);
    painter.drawImage(engineRect, picture, engineRect);
}
