#include "canvas/CanvasGeometry.h"

#include "gui/ZoomLevels.h"

#include <algorithm>
#include <cmath>

float CCanvasGeometry::Factor() const {
    return ZoomFactor(zoomIndex);
}

bool CCanvasGeometry::Enlarged() const {
    return ClampZoomIndex(zoomIndex) >= zoomIndex100;
}

int CCanvasGeometry::Magnification() const {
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
    return {f * doc.x - sx + margin, f * doc.y - sy + margin};
}

QPoint CCanvasGeometry::DocPointAt(QPoint at) const {
    const KPointF doc = ClientToDoc(at);
    return {int(doc.x), int(doc.y)};
}

void CCanvasGeometry::Resize(QSize newClient) {
    client = newClient;
    backBuffer = backBuffer.expandedTo(newClient);
}

void CCanvasGeometry::Reset(int newZoomIndex) {
    zoomIndex = newZoomIndex;
    scroll = {0, 0};
}

bool CCanvasGeometry::UpdateScrollRanges(std::optional<QSize> extent) {
    const float f = Factor();
    const std::array<int, 2> documentLength{extent ? extent->width() : 0,
                                            extent ? extent->height() : 0};
    bool pulledBack = false;
    for (int axis = 0; axis < 2; ++axis) {
        const int withMargins = extent ? 2 * margin : 0;
        extentUnits[axis] =
            (Enlarged() ? documentLength[axis] : int(std::ceil(float(documentLength[axis]) * f))) +
            withMargins;
        page[axis] = Enlarged() ? int(float(ClientLength(axis)) / f) : ClientLength(axis);
        maxScroll[axis] = std::max(0, extentUnits[axis] - page[axis] + 1);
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
        return thumb;
    case ScrollCommand::Top:
        return 0;
    case ScrollCommand::Bottom:
        return most;
    case ScrollCommand::EndScroll:
        break;
    }
    return s;
}

int CCanvasGeometry::SetScroll(ScrollAxis axis, int position) {
    const int a = Axis(axis);
    const int delta = scroll[a] - position;
    scroll[a] = position;
    return Enlarged() ? int(float(delta) * Factor()) : delta;
}

int CCanvasGeometry::WheelScrollTarget(int delta) const {
    const int lines = delta * wheelUnits / wheelNotch;
    return std::min(std::max(scroll[1] - lines, 0), maxScroll[1]);
}

std::optional<int> CCanvasGeometry::WheelZoomIndex(int delta) const {
    if (delta > 0 && zoomIndex < zoomIndexMax)
        return zoomIndex + 1;
    if (delta < 0 && zoomIndex > 0)
        return zoomIndex - 1;
    return std::nullopt;
}

void CCanvasGeometry::ZoomAt(int newZoomIndex, QPoint at, std::optional<QSize> extent) {
    const KPointF under = ClientToDoc(at);
    const int ix = int(under.x);
    const int iy = int(under.y);
    zoomIndex = newZoomIndex;
    const float f = Factor();
    // Where the scroll position would put the pixel back under the point.
    const int sx = Enlarged() ? ix - int(float(at.x()) / f) : int(float(ix) * f) - at.x();
    const int sy = Enlarged() ? iy - int(float(at.y()) / f) : int(float(iy) * f) - at.y();
    UpdateScrollRanges(extent);
    scroll[0] = std::min(std::max(sx + margin, 0), maxScroll[0]);
    scroll[1] = std::min(std::max(sy + margin, 0), maxScroll[1]);
    UpdateScrollRanges(extent);
}
