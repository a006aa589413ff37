#pragma once

#include "model/Geometry.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <optional>

enum class ScrollAxis { Horizontal = 0, Vertical = 1 };

// What a scroll bar, a key or the wheel asks of an axis.
enum class ScrollCommand {
    LineUp,
    LineDown,
    PageUp,
    PageDown,
    ThumbPosition,
    ThumbTrack,
    Top,
    Bottom,
    EndScroll,
};

// What a scroll bar shows: the range 0 .. extent in scroll units, the page and
// the position.
struct ScrollBarData {
    int extent = 0;
    int page = 0;
    int position = 0;
    bool operator==(const ScrollBarData&) const = default;

    // The largest position the bar lets the user reach.
    int MaxPosition() const { return extent - page + 1 > 0 ? extent - page + 1 : 0; }
};

// How the canvas maps its window (client) pixels to document pixels and back:
// the zoom, the scroll position, the ranges of both scroll bars and the back
// buffer's size. Below 100 % a scroll unit is one screen pixel; from 100 %
// upward it is one document pixel. The document lies inside a margin of 8
// scroll units on every side.
class CCanvasGeometry {
public:
    static constexpr int margin = 8;
    static constexpr int lineStep = 8;
    static constexpr int wheelNotch = 120;
    static constexpr int wheelUnits = 24;

    // The listed zoom level; for a fitted zoom between two levels, the one below
    // it (0 below the first).
    int ZoomIndex() const { return zoomIndex; }
    // A fitted zoom that is none of the listed levels (always below 100 %).
    std::optional<float> FreeFactor() const { return freeFactor; }
    float Factor() const;
    bool Enlarged() const;
    // How many window pixels one back-buffer pixel covers: the zoom from 100 %
    // upward, 1 below (the back buffer is drawn at the zoom then).
    int Magnification() const;

    int Scroll(ScrollAxis axis) const { return scroll[Axis(axis)]; }
    QPoint ScrollPosition() const { return {scroll[0], scroll[1]}; }
    int MaxScroll(ScrollAxis axis) const { return maxScroll[Axis(axis)]; }
    QSize ClientSize() const { return client; }
    // Grows with the window, never shrinks.
    QSize BackBufferSize() const { return backBuffer; }

    KPointF ClientToDoc(QPointF client) const;
    KPointF DocToClient(KPointF doc) const;
    // The whole document pixel under a client point, truncated toward zero.
    QPoint DocPointAt(QPoint client) const;

    // The window's client area changed size.
    void Resize(QSize newClient);

    // A new document: both positions 0 and the given zoom, kept as it is.
    void Reset(int newZoomIndex);

    // Recomputes both axes for a document of extent pixels (nothing: there is
    // no document, and no margin either). True when a scroll position had to
    // be pulled back to the new maximum.
    bool UpdateScrollRanges(std::optional<QSize> extent);

    // What the axis's scroll bar should show now.
    ScrollBarData BarData(ScrollAxis axis) const;
    // The bar's data when it differs from what was handed last, which it then
    // becomes; nothing when the bar already shows it.
    std::optional<ScrollBarData> TakeBarChange(ScrollAxis axis);

    // The position a scroll command leads to.
    int ScrollTarget(ScrollAxis axis, ScrollCommand command, int thumb) const;
    // Moves the axis to position; returns how far the window's contents move,
    // in window pixels (old minus new).
    int SetScroll(ScrollAxis axis, int position);

    // The vertical position a wheel turn without Ctrl leads to: 24 units a notch.
    int WheelScrollTarget(int delta) const;
    // The zoom a Ctrl+wheel turn leads to; nothing at either end or for no turn.
    std::optional<int> WheelZoomIndex(int delta) const;

    // Changes the zoom keeping the document pixel under the client point in
    // place, unless the range's ends do not allow it.
    void ZoomAt(int newZoomIndex, QPoint at, std::optional<QSize> extent);

    // The largest zoom at which the document rectangle fits in the client
    // area with the margins: any factor below 100 %, the largest listed level
    // that fits from 100 % upward (the back buffer magnifies by whole pixels).
    // Nothing for an empty rectangle or client.
    std::optional<float> FitFactor(const QRect& docRect) const;
    // Zooms to the fit factor of the rectangle and centres it as far as the
    // scroll ranges allow. False when nothing could be fitted.
    bool FitRect(const QRect& docRect, std::optional<QSize> extent);

private:
    static int Axis(ScrollAxis axis) { return int(axis); }
    int ClientLength(int axis) const { return axis == 0 ? client.width() : client.height(); }
    void SetFactor(float factor);

    int zoomIndex = 3;
    std::optional<float> freeFactor;
    std::array<int, 2> scroll{};
    std::array<int, 2> maxScroll{};
    std::array<int, 2> extentUnits{};
    std::array<int, 2> page{};
    std::array<std::optional<ScrollBarData>, 2> handed;
    QSize client{0, 0};
    QSize backBuffer{1920, 1080};
};
