// The compare views on the canvas: the difference, blink, swipe and tint of
// the selected layer against what lies behind it, and the key that shows
// what lies behind while it is held. They change only what the canvas shows:
// the document, its history and its file stay as they are.
#include "canvas/OvrelaCtrl.h"

#include "canvas/tools/SwipeTool.h"
#include "compare/CompareSources.h"
#include "document/OvrelaDoc.h"
#include "gui/AppSettings.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "model/UserPrompt.h"
#include "render/ApplyEffectCache.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The labels of the compared sides, in the language the program shows.
QString SideA() {
    return QCoreApplication::translate("COvrelaCtrl", "A: 選択レイヤーあり");
}
QString SideB() {
    return QCoreApplication::translate("COvrelaCtrl", "B: 背面のみ");
}

} // namespace

void COvrelaCtrl::AddCompareCommands(CCommandTable& table) {
    table.Add(
        ID_COMPARE_OFF, [this] { SetCompareMode(CompareMode::Off); },
        [this] {
            return CommandState{Document() != nullptr, compare.mode == CompareMode::Off};
        });
    AddCompareView(table, ID_COMPARE_DIFFERENCE, CompareMode::Difference);
    AddCompareView(table, ID_COMPARE_BLINK, CompareMode::Blink);
    AddCompareView(table, ID_COMPARE_SWIPE, CompareMode::Swipe);
    AddCompareView(table, ID_COMPARE_TINT, CompareMode::Tint);
    const auto option = [this, &table](int command, auto toggle, auto isOn) {
        table.Add(
            command,
            [this, toggle] {
                toggle();
                ApplySwipeDirection();
                Invalidate();
                RefreshCompareStatusSoon();
            },
            [this, isOn] {
                return CommandState{CanCompare(), isOn()};
            });
    };
    option(
        ID_COMPARE_AMPLIFIED,
        [this] {
            compare.style = compare.style == DifferenceStyle::Amplified
                                ? DifferenceStyle::Highlight
                                : DifferenceStyle::Amplified;
        },
        [this] { return compare.style == DifferenceStyle::Amplified; });
    option(
        ID_COMPARE_SWIPE_ACROSS, [this] { compare.horizontalDivider = !compare.horizontalDivider; },
        [this] { return compare.horizontalDivider; });
    option(
        ID_COMPARE_MAGENTA_GREEN,
        [this] {
            compare.tint =
                compare.tint == TintPair::MagentaGreen ? TintPair::RedCyan : TintPair::MagentaGreen;
        },
        [this] { return compare.tint == TintPair::MagentaGreen; });
    blinkTimer.setInterval(compare.blinkInterval);
    connect(&blinkTimer, &QTimer::timeout, this, [this] {
        blinkBehind = !blinkBehind;
        Invalidate();
    });
}

// A view's command turns it on, or off again when it is on already.
void COvrelaCtrl::AddCompareView(CCommandTable& table, int command, CompareMode mode) {
    table.Add(
        command, [this, mode] { SetCompareMode(compare.mode == mode ? CompareMode::Off : mode); },
        [this, mode] {
            return CommandState{CanCompare(), compare.mode == mode};
        });
}

bool COvrelaCtrl::CanCompare() const {
    const COvrelaDoc* doc = Document();
    const LayerListPtr list = doc ? doc->Current() : nullptr;
    return list && CompareLayerIndex(*list).has_value();
}

void COvrelaCtrl::SetCompareMode(CompareMode mode) {
    if (mode != CompareMode::Off && !CanCompare())
        return;
    compare.mode = mode;
    Q_EMIT compareShown(mode != CompareMode::Off);
    blinkBehind = false;
    if (mode == CompareMode::Blink)
        blinkTimer.start(compare.blinkInterval);
    else
        blinkTimer.stop();
    if (mode == CompareMode::Swipe)
        SetTool(CanvasToolId::Swipe);
    else if (toolId == CanvasToolId::Swipe)
        SetTool(CanvasToolId::Select);
    ApplySwipeDirection();
    Invalidate();
    RefreshCompareStatusSoon();
}

void COvrelaCtrl::SetCompareSettings(double threshold, bool ignoreAntialiasing, int blinkInterval) {
    compare.threshold = std::clamp(threshold, 0.0, 1.0);
    compare.ignoreAntialiasing = ignoreAntialiasing;
    compare.blinkInterval = std::clamp(blinkInterval, 100, 2000);
    if (blinkTimer.isActive())
        blinkTimer.start(compare.blinkInterval);
    Invalidate();
    RefreshCompareStatusSoon();
}

void COvrelaCtrl::ApplySwipeDirection() {
    if (auto* swipe = dynamic_cast<CSwipeTool*>(tool.get());
        swipe && swipe->Horizontal() != compare.horizontalDivider)
        swipe->SetHorizontal(compare.horizontalDivider);
}

// The sides follow the document by themselves: each is drawn again when its
// layers differ from those it was drawn from.
void COvrelaCtrl::InvalidateCompare() {
    RefreshCompareStatusSoon();
}

bool COvrelaCtrl::ComparesNow() const {
    return (compare.mode != CompareMode::Off || peeking) && CanCompare();
}

// The B key held shows what lies behind the layer, in every view; the blink
// waits meanwhile and starts again from A.
bool COvrelaCtrl::Peek(bool down) {
    if (down == peeking || (down && !CanCompare()))
        return false;
    peeking = down;
    if (down) {
        blinkTimer.stop();
    } else if (compare.mode == CompareMode::Blink) {
        blinkBehind = false;
        blinkTimer.start(compare.blinkInterval);
    }
    Invalidate();
    return true;
}

void COvrelaCtrl::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == peekKey && !event->isAutoRepeat() && Peek(false)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

// Where the sides are drawn: the part of the window the back buffer would
// show, and in it the part the canvas covers.
CCompareSurface COvrelaCtrl::CompareSurface(const CKLayerList& list) const {
    CCompareSurface surface;
    surface.size = VisibleBufferRect().size();
    surface.format = BufferFormat();
    surface.zoom = geometry.Factor();
    surface.scroll = geometry.ScrollPosition();
    surface.margin = CCanvasGeometry::margin;
    surface.seeThrough = seeThrough;
    surface.pattern = settings.CurrentPattern();
    const double scale = std::min(surface.zoom, 1.0f);
    const QPointF origin(surface.margin - surface.scroll.x(), surface.margin - surface.scroll.y());
    surface.canvasPart = QRectF(origin, QSizeF(list.GetCanvasSize()) * scale).toAlignedRect() &
                         QRect(QPoint(0, 0), surface.size);
    return surface;
}

// The sides are drawn as the canvas draws the project, from its zoom levels,
// and only when they changed; a repaint otherwise only copies them.
void COvrelaCtrl::PaintCompare(QPainter& painter, const CKLayerList& list, int index) {
    const bool arrived = compositeDirty;
    compositeDirty = false;
    const CCompareFrame& frame =
        compareCache.Frame(list, index, CompareSurface(list), compare, arrived,
                           [this, &list](const std::vector<CCompareSideJob>& jobs) {
                               std::vector<std::pair<const CKLayerList*, QImage*>> lists;
                               for (const CCompareSideJob& job : jobs)
                                   lists.emplace_back(&job.source, &job.picture);
                               return RenderLists(lists, &list);
                           });
    compositeComplete = frame.complete;
    const bool sideOnly = peeking || compare.mode == CompareMode::Blink;
    if (sideOnly) {
        const bool behind = ShowsBehind();
        PaintSurface(painter, behind ? frame.b : frame.a);
        PaintSideLabel(painter, behind ? SideB() : SideA(), QPoint(8, 8), false);
    } else if (compare.mode == CompareMode::Swipe) {
        PaintSwipe(painter, frame);
    } else {
        // Around the canvas the sides show the same checkerboard.
        const int n = geometry.Magnification();
        const QRect shown(frame.shownAt * n, frame.shown.size() * n);
        painter.save();
        painter.setClipRegion(QRegion(viewport()->rect()) - shown);
        PaintSurface(painter, frame.a);
        painter.restore();
        PaintSurface(painter, frame.shown, frame.shownAt);
    }
}

// A picture of the surface copied to the window as the back buffer is,
// enlarged by the magnification.
void COvrelaCtrl::PaintSurface(QPainter& painter, const QImage& picture, QPoint at) {
    if (picture.isNull())
        return;
    const int n = geometry.Magnification();
    painter.drawImage(QRect(at * n, picture.size() * n), picture);
}

void COvrelaCtrl::PaintSwipe(QPainter& painter, const CCompareFrame& frame) {
    const auto* swipe = dynamic_cast<const CSwipeTool*>(tool.get());
    const QSize client = geometry.ClientSize();
    const bool across = compare.horizontalDivider;
    const int at = swipe ? swipe->DividerAt() : (across ? client.height() : client.width()) / 2;
    const QRect sideOfA =
        across ? QRect(0, 0, client.width(), at) : QRect(0, 0, at, client.height());
    const QRect sideOfB = across ? QRect(0, at, client.width(), client.height() - at)
                                 : QRect(at, 0, client.width() - at, client.height());
    painter.save();
    painter.setClipRect(sideOfA);
    PaintSurface(painter, frame.a);
    painter.setClipRect(sideOfB);
    PaintSurface(painter, frame.b);
    painter.restore();
    painter.setPen(QPen(Qt::white, 3));
    const QLine divider =
        across ? QLine(0, at, client.width(), at) : QLine(at, 0, at, client.height());
    painter.drawLine(divider);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(divider);
    PaintSideLabel(painter, SideA(), sideOfA.topLeft() + QPoint(8, 8), false);
    if (across)
        PaintSideLabel(painter, SideB(), sideOfB.topLeft() + QPoint(8, 8), false);
    else
        PaintSideLabel(painter, SideB(), sideOfB.topRight() + QPoint(-8, 8), true);
}

// A label in a corner naming what is shown, legible over any picture.
void COvrelaCtrl::PaintSideLabel(QPainter& painter, const QString& text, QPoint corner,
                                 bool alignRight) {
    const QFontMetrics metrics = painter.fontMetrics();
    const QSize size(metrics.horizontalAdvance(text) + 12, metrics.height() + 6);
    const QPoint topLeft = alignRight ? corner - QPoint(size.width(), 0) : corner;
    const QRect box(topLeft, size);
    painter.fillRect(box, QColor(0, 0, 0, 170));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
}

void COvrelaCtrl::RefreshCompareStatusSoon() {
    if (statusScheduled)
        return;
    statusScheduled = true;
    QTimer::singleShot(0, this, [this] { RefreshCompareStatus(); });
}

// The count covers the whole canvas at full size and is made on a picture
// worker; the status bar says so until it arrives.
void COvrelaCtrl::RefreshCompareStatus() {
    statusScheduled = false;
    COvrelaDoc* doc = Document();
    const LayerListPtr list = doc ? doc->Current() : nullptr;
    const std::optional<int> index = list ? CompareLayerIndex(*list) : std::nullopt;
    if (compare.mode == CompareMode::Off || !index || !doc->cacheMan) {
        counter.Cancel();
        ShowCompareStatus({});
        return;
    }
    // A drag or a slider changes the layer many times a second, and a file
    // still being written cannot be read: the count waits until they end.
    if (doc->InteractionOpen() ||
        !counter.Request(*list, *index, compare.DiffOptions(), *doc->cacheMan)) {
        QTimer::singleShot(250, this, [this] { RefreshCompareStatusSoon(); });
        ShowCompareStatus(tr("差分を数えています…"));
        return;
    }
    switch (counter.Status()) {
    case CCompareCounter::State::Counted:
        ShowCompareStatus(CompareStatusText(*counter.Result()));
        break;
    case CCompareCounter::State::Failed:
        ShowCompareStatus(tr("比較できません"));
        break;
    default:
        ShowCompareStatus(tr("差分を数えています…"));
        break;
    }
}

void COvrelaCtrl::ShowCompareStatus(const QString& text) {
    if (text == compareStatus)
        return;
    compareStatus = text;
    Q_EMIT compareStatusChanged(text);
}
