// Painting the canvas: the composite is rendered into the back buffer only
// when something marked it dirty; the current tool draws what it shows (the
// frames, the rubber band, the pivot's guides) over the copy at every repaint.
#include "canvas/OvrelaCtrl.h"

#include "canvas/OvrelaView.h"
#include "compare/CompareSources.h"
#include "document/OvrelaDoc.h"
#include "gui/AppSettings.h"
#include "imaging/CacheMan.h"
#include "model/KLayerI.h"
#include "model/UserPrompt.h"
#include "render/ApplyEffectCache.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>

void COvrelaCtrl::paintEvent(QPaintEvent*) {
    const COvrelaDoc* doc = Document();
    const LayerListPtr list = doc ? tool->Shown(doc->Current()) : nullptr;
    // A compare view draws its own pictures in place of the back buffer's;
    // a tool's preview may come or go with no change of the document.
    const std::optional<int> compared =
        list && ComparesNow() ? CompareLayerIndex(*list) : std::nullopt;
    QPainter painter(viewport());
    if (compared) {
        PaintCompare(painter, *list, *compared);
    } else {
        if (compositeDirty || bufferHoldsCompare || renderedList.lock() != list)
            RenderComposite(list);
        const int n = geometry.Magnification();
        const QRect shown = VisibleBufferRect();
        painter.drawImage(QRect(0, 0, shown.width() * n, shown.height() * n), backBuffer, shown);
    }
    bufferHoldsCompare = compared.has_value();
    if (list && (pointerOverApp || tool->Dragging()))
        tool->PaintOverlay(painter, *list);
}

// Enlarged, the window shows only the first 1/N of the buffer's rows and columns.
QRect COvrelaCtrl::VisibleBufferRect() const {
    const int n = geometry.Magnification();
    const QSize client = geometry.ClientSize();
    const QSize visible((client.width() + n - 1) / n, (client.height() + n - 1) / n);
    return QRect(QPoint(0, 0), visible.boundedTo(geometry.BackBufferSize()));
}

QImage::Format COvrelaCtrl::BufferFormat() const {
    return seeThrough ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

void COvrelaCtrl::RenderComposite(const LayerListPtr& list) {
    if (backBuffer.size() != geometry.BackBufferSize() || backBuffer.format() != BufferFormat())
        backBuffer = QImage(geometry.BackBufferSize(), BufferFormat());
    compositeDirty = false;
    compositeComplete = true;
    renderedList = list;
    const QRect visible = VisibleBufferRect();
    if (visible.isEmpty() || backBuffer.isNull())
        return;
    // The part of the buffer the window shows; nothing else is drawn.
    QImage surface(backBuffer.bits(), visible.width(), visible.height(), backBuffer.bytesPerLine(),
                   backBuffer.format());
    compositeComplete = RenderLists({{list.get(), &surface}});
}

// Every list into its surface, in one pass of the caches, so that the zoom
// levels one of them uses are kept for the others.
bool COvrelaCtrl::RenderLists(const std::vector<std::pair<const CKLayerList*, QImage*>>& jobs,
                              const CKLayerList* keep) {
    COvrelaDoc* doc = Document();
    if (!doc || !doc->cacheMan) {
        for (const auto& job : jobs)
            DrawCheckerboard(*job.second, settings.CurrentPattern(), geometry.ScrollPosition(),
                             QRegion(job.second->rect()));
        return true;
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
    // A compare view's sides number their layers anew: the layer being
    // resized is the canvas's own list's.
    const CResizeDrag resizing = keep ? CResizeDrag{} : tool->Resizing();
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
    bool complete = true;
    for (const auto& [list, surface] : jobs) {
        if (list)
            complete &= ::RenderComposite(*surface, *list, scene);
        else
            DrawCheckerboard(*surface, settings.CurrentPattern(), geometry.ScrollPosition(),
                             QRegion(surface->rect()));
    }
    if (keep)
        KeepLevelsOf(*keep);
    levels.EndPass();
    opaqueAreas.EndPass();
    return complete;
}

// The zoom levels the list's pictures have now stay for when it is shown again.
void COvrelaCtrl::KeepLevelsOf(const CKLayerList& list) {
    const float scale = std::min(geometry.Factor(), 1.0f);
    for (const LayerPtr& layer : list.layers) {
        if (const auto* image = dynamic_cast<const CKLayerI*>(layer.get()); image && !layer->hidden)
            resizeCache.Find(*image, scale);
    }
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
