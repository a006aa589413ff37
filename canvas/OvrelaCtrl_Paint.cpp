// Painting the canvas: the composite is rendered into the back buffer only
// when something marked it dirty; the current tool draws what it shows (the
// frames, the rubber band, the pivot's guides) over the copy at every repaint.
#include "canvas/OvrelaCtrl.h"

#include "canvas/OvrelaView.h"
#include "compare/CompareSources.h"
#include "document/OvrelaDoc.h"
#include "gui/AppSettings.h"
#include "imaging/CacheMan.h"
#include "model/UserPrompt.h"
#include "render/ApplyEffectCache.h"

#include <QFileInfo>
#include <QPainter>

void COvrelaCtrl::paintEvent(QPaintEvent*) {
    const COvrelaDoc* doc = Document();
    const LayerListPtr list = doc ? tool->Shown(doc->Current()) : nullptr;
    // A compare view keeps only the checkerboard in the buffer and draws its
    // own pictures over it; a tool's preview may come or go with no change of
    // the document.
    const std::optional<int> compared =
        list && ComparesNow() ? CompareLayerIndex(*list) : std::nullopt;
    if (compositeDirty || bufferHoldsCompare != compared.has_value() ||
        (!compared && renderedList.lock() != list))
        RenderComposite(compared ? nullptr : list);
    bufferHoldsCompare = compared.has_value();
    QPainter painter(viewport());
    const int n = geometry.Magnification();
    const QRect shown = VisibleBufferRect();
    painter.drawImage(QRect(0, 0, shown.width() * n, shown.height() * n), backBuffer, shown);
    if (compared)
        PaintCompare(painter, *list, *compared);
    if (list && (pointerOverApp || tool->Dragging()))
        tool->PaintOverlay(painter, *list);
}

// Enlarged, the window shows only the first 1/N of the buffer's rows and columns.
QRect COvrelaCtrl::VisibleBufferRect() const {
    const int n = geometry.Magnification();
    const QSize client = geometry.ClientSize();
    const QSize visible((client.width() + n - 1) / n, (client.height() + n - 1) / n);
    return QRect(QPoint(0, 0), visible.boundedTo(backBuffer.size()));
}

void COvrelaCtrl::RenderComposite(const LayerListPtr& list) {
    const QImage::Format format =
        seeThrough ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (backBuffer.size() != geometry.BackBufferSize() || backBuffer.format() != format)
        backBuffer = QImage(geometry.BackBufferSize(), format);
    compositeDirty = false;
    compositeComplete = true;
    renderedList = list;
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
    ListenTo(*doc->cacheMan);
    doc->cacheMan->SetScreenScale(geometry.Factor());
    levels.BeginPass();
    resizeCache.BeginPass();
    lowResCache.BeginPass();
    effects->BeginPass();
    const CImageResizeCacheHandle endResizePass(&resizeCache);
    const CLowResCacheHandle endLowResPass(&lowResCache);
    const CApplyEffectCacheHandle endEffectPass(effects.get(), false);
    const CResizeDrag resizing = tool->Resizing();
    const CCompositeScene scene{
        {geometry.Factor(), geometry.ScrollPosition(), CCanvasGeometry::margin, seeThrough},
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
        resizing.dragStartCentre,
        backgroundWork ? &levels : nullptr};
    compositeComplete = ::RenderComposite(surface, *list, scene);
    levels.EndPass();
    opaqueAreas.EndPass();
}

void COvrelaCtrl::SetBackgroundWork(bool on) {
    backgroundWork = on;
    if (!on)
        levels.CancelAll();
    compositeDirty = true;
    Invalidate();
}

// Each document's cache manager tells of its own pictures; the canvas follows
// the one it draws from.
void COvrelaCtrl::ListenTo(CCacheMan& cacheMan) {
    CPictureNotifier* notifier = &cacheMan.Notifier();
    if (heardNotifier == notifier)
        return;
    if (heardNotifier)
        heardNotifier->disconnect(this);
    heardNotifier = notifier;
    connect(notifier, &CPictureNotifier::pictureArrived, this, &COvrelaCtrl::RefreshWhenReady,
            Qt::QueuedConnection);
    connect(
        notifier, &CPictureNotifier::pictureFailed, this,
        [this](const QString& path) {
            if (COvrelaDoc* doc = Document())
                doc->Prompt().ShowMessage(
                    tr("%1を開けません。").arg(QFileInfo(path).absoluteFilePath()), CUserPrompt::Ok,
                    CUserPrompt::NoIcon);
        },
        Qt::QueuedConnection);
}

// Each repaint while levels are still coming costs the workers a core for a
// while; the last arrival shows at once.
void COvrelaCtrl::RefreshWhenReady() {
    compositeDirty = true;
    if (levels.PendingCount() == 0) {
        arrivalsRepaint.stop();
        Invalidate();
    } else if (!arrivalsRepaint.isActive()) {
        arrivalsRepaint.start();
    }
}
