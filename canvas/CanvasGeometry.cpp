/*
 * Maps between window and document pixels for the canvas and keeps the scroll state consistent
 * with the zoom. The zoom is a listed level or a free fitted factor. Whether it is enlarged
 * decides the scroll unit: document pixels from 100 % upward, screen pixels below.
 * UpdateScrollRanges must run after every change to zoom, client size or document extent, since
 * the scroll clamps and the bar data read the ranges it stores. ZoomAt and FitRect change the zoom
 * and then place the scroll position themselves.
 */
#include "canvas/CanvasGeometry.h"

#include "gui/ZoomLevels.h"

#include <algorithm>
#include <cmath>

float CCanvasGeometry::Factor() const {
    return freeFactor.value_or(ZoomFactor(zoomIndex));
}

bool CCanvasGeometry::Enlarged() const {
    // A free factor is never enlarged, so it always scrolls in screen pixels.
    return !freeFactor && ClampZoomIndex(zoomIndex) >= zoomIndex100;
}

int CCanvasGeometry::Magnification() const {
    // The factor is truncated to a whole number; below 100 % the back buffer is not magnified.
    return Enlarged() ? int(Factor()) : 1;
}

KPointF CCanvasGeometry::ClientToDoc(QPointF at) const {
    const float f = Factor();
    const float sx = float(scroll[0]);
    const float sy = float(scroll[1]);
    const float cx = float(at.x());
    const float cy = float(at.y());
    if (Enlarged())
        return {cx / f + sx - margin, cy / f + sy - margin};
    return {(cx + sx - margin) / f, (cy + sy - margin) / f};
}

KPointF CCanvasGeometry::DocToClient(KPointF doc) const {
    const float f = Factor();
    const float sx = float(scroll[0]);
    const float sy = float(scroll[1]);
    if (Enlarged())
        return {(doc.x - sx + margin) * f, (doc.y - sy + margin) * f};
    // The exact inverse of ClientToDoc for both scroll units.
    return {f * doc.x - sx + margin, f * doc.y - sy + margin};
}

QPoint CCanvasGeometry::DocPointAt(QPoint at) const {
    const KPointF doc = ClientToDoc(at);
    return {int(doc.x), int(doc.y)};
}

void CCanvasGeometry::Resize(QSize newClient) {
    client = newClient;
    // Only grows, so a smaller window keeps the larger buffer.
    backBuffer = backBuffer.expandedTo(newClient);
}

void CCanvasGeometry::Reset(int newZoomIndex) {
    zoomIndex = newZoomIndex;
    freeFactor.reset();
    scroll = {0, 0};
}

bool CCanvasGeometry::UpdateScrollRanges(std::optional<QSize> extent) {
    const float f = Factor();
    const std::array<int, 2> documentLength{extent ? extent->width() : 0,
                                            extent ? extent->height() : 0};
    bool pulledBack = false;
    for (int axis = 0; axis < 2; ++axis) {
        const int withMargins = extent ? 2 * margin : 0;
        // Example: a 1000-pixel width at 50 % gives 500 + 16 = 516 units, and with a 400-pixel
        // client the maximum is 516 - 400 + 1 = 117. Enlarged at 2, a 300-pixel width gives 316
        // units and a page of 200.
        extentUnits[axis] =
            (Enlarged() ? documentLength[axis] : int(std::ceil(float(documentLength[axis]) * f))) +
            withMargins;
        page[axis] = Enlarged() ? int(float(ClientLength(axis)) / f) : ClientLength(axis);
        maxScroll[axis] = std::max(0, extentUnits[axis] - page[axis] + 1);
        // Positions are only pulled down here, never raised.
        if (scroll[axis] > maxScroll[axis]) {
            scroll[axis] = maxScroll[axis];
            pulledBack = true;
        }
    }
    return pulledBack;
}

ScrollBarData CCanvasGeometry::BarData(ScrollAxis axis) const {
    const int a = Axis(axis);
    return {extentUnits[a], page[a], scroll[a]};
}

std::optional<ScrollBarData> CCanvasGeometry::TakeBarChange(ScrollAxis axis) {
    const ScrollBarData now = BarData(axis);
    std::optional<ScrollBarData>& last = handed[Axis(axis)];
    // The handed slots start empty, so the first call for each axis always returns data.
    if (last == now)
        return std::nullopt;
    last = now;
    return now;
}

int CCanvasGeometry::ScrollTarget(ScrollAxis axis, ScrollCommand command, int thumb) const {
    const int a = Axis(axis);
    const int s = scroll[a];
    const int most = maxScroll[a];
    // A page is the client's length in scroll units, not divided by the zoom:
    // when enlarged it moves by as many pages as the zoom's factor.
    const int pageStep = ClientLength(a);
    switch (command) {
    case ScrollCommand::LineUp:
        return std::max(0, s - lineStep);
    case ScrollCommand::LineDown:
        return std::min(s + lineStep, most);
    case ScrollCommand::PageUp:
        return std::max(0, s - pageStep);
    case ScrollCommand::PageDown:
        return std::min(s + pageStep, most);
    case ScrollCommand::ThumbPosition:
    case ScrollCommand::ThumbTrack:
        // The thumb position is returned as given, without clamping.
        return thumb;
    case ScrollCommand::Top:
        return 0;
    case ScrollCommand::Bottom:
        return most;
    case ScrollCommand::EndScroll:
        break;
    }
    // EndScroll keeps the current position.
    return s;
}

int CCanvasGeometry::SetScroll(ScrollAxis axis, int position) {
    const int a = Axis(axis);
    const int delta = scroll[a] - position;
    scroll[a] = position;
    // Enlarged, document pixels become window pixels: at factor 4, moving from 10 to 12 returns
    // -8.
    return Enlarged() ? int(float(delta) * Factor()) : delta;
}

int CCanvasGeometry::WheelScrollTarget(int delta) const {
    // A positive delta scrolls up. One notch, 120, moves 24 units, and a partial notch of 60 moves
    // 12.
    const int lines = delta * wheelUnits / wheelNotch;
    return std::min(std::max(scroll[1] - lines, 0), maxScroll[1]);
}

std::optional<int> CCanvasGeometry::WheelZoomIndex(int delta) const {
    // From a fitted zoom the wheel goes to the next listed level either way.
    if (freeFactor) {
        // Turning up: a factor below level 0's goes to level 0, otherwise to the level above the
        // one below, capped at the top.
        if (delta > 0)
            return *freeFactor < ZoomFactor(0) ? 0 : std::min(zoomIndex + 1, zoomIndexMax);
        // Turning down goes to the level below, which must exist, since the factor lies above
        // level 0.
        if (delta < 0 && *freeFactor > ZoomFactor(0))
            return zoomIndex;
        return std::nullopt;
    }
    if (delta > 0 && zoomIndex < zoomIndexMax)
        return zoomIndex + 1;
    if (delta < 0 && zoomIndex > 0)
        return zoomIndex - 1;
    return std::nullopt;
}

void CCanvasGeometry::ZoomAt(int newZoomIndex, QPoint at, std::optional<QSize> extent) {
    // The document pixel under the point, truncated, is taken before the zoom changes.
    const KPointF under = ClientToDoc(at);
    const int ix = int(under.x);
    const int iy = int(under.y);
    zoomIndex = newZoomIndex;
    freeFactor.reset();
    const float f = Factor();
    // Where the scroll position would put the pixel back under the point.
    const int sx = Enlarged() ? ix - int(float(at.x()) / f) : int(float(ix) * f) - at.x();
    const int sy = Enlarged() ? iy - int(float(at.y()) / f) : int(float(iy) * f) - at.y();
    // The new zoom's ranges are needed first, since the positions are clamped to them.
    UpdateScrollRanges(extent);
    // The margin offsets the document's origin. Example enlarged at 4: pixel 100 under x 40 gives
    // 100 - 10 = 90, so the scroll is 98, and 40/4 + 98 - 8 is 100 again.
    scroll[0] = std::min(std::max(sx + margin, 0), maxScroll[0]);
    scroll[1] = std::min(std::max(sy + margin, 0), maxScroll[1]);
    UpdateScrollRanges(extent);
}

std::optional<float> CCanvasGeometry::FitFactor(const QRect& docRect) const {
    if (docRect.isEmpty())
        return std::nullopt;
    // Without a scroll bar the extent with both margins must stay below the
    // page (the bars reach one unit beyond the page).
    const int room = 2 * margin + 1;
    const int across = client.width() - room;
    const int down = client.height() - room;
    if (across <= 0 || down <= 0)
        return std::nullopt;
    // Example: a 817x617 client leaves 800x600, so a 400x300 rectangle gives exact 2.0.
    const double exact =
        std::min(double(across) / docRect.width(), double(down) / docRect.height());
    if (exact < 1.0) {
        // Truncated to a hundredth of a percent, so rounding never adds a pixel.
        return float(std::max(std::floor(exact * 10000.0), 1.0) / 10000.0);
    }
    // At or above 100 %, the level climbs while the next one still fits.
    int level = zoomIndex100;
    while (level < zoomIndexMax && double(ZoomFactor(level + 1)) <= exact)
        ++level;
    return ZoomFactor(level);
}

void CCanvasGeometry::SetFactor(float factor) {
    freeFactor.reset();
    zoomIndex = 0;
    // Keeps the last listed level whose factor does not exceed the factor, 0 if none.
    for (int level = 0; level <= zoomIndexMax; ++level) {
        if (ZoomFactor(level) <= factor)
            zoomIndex = level;
    }
    // Only a factor that matches no listed level is kept as free.
    if (ZoomFactor(zoomIndex) != factor)
        freeFactor = factor;
}

bool CCanvasGeometry::FitRect(const QRect& docRect, std::optional<QSize> extent) {
    const std::optional<float> factor = FitFactor(docRect);
    if (!factor)
        return false;
    SetFactor(*factor);
    const float f = Factor();
    const std::array<float, 2> centre{float(docRect.x()) + float(docRect.width()) / 2.0f,
                                      float(docRect.y()) + float(docRect.height()) / 2.0f};
    // Ranges for the new factor are needed before the positions are clamped to them.
    UpdateScrollRanges(extent);
    for (int axis = 0; axis < 2; ++axis) {
        const float half = float(ClientLength(axis)) / 2.0f;
        // The scroll position that puts the centre in the middle of the client.
        const float wanted = Enlarged() ? centre[axis] + float(margin) - half / f
                                        : centre[axis] * f + float(margin) - half;
        // Rounds to the nearest unit, then clamps, so a small document stays where the ranges
        // allow.
        scroll[axis] = std::clamp(int(std::lround(wanted)), 0, maxScroll[axis]);
    }
    return true;
}
