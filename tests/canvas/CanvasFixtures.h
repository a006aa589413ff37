#pragma once

#include "canvas/OvrelaCtrl.h"
#include "canvas/OvrelaView.h"
#include "common/FakePrompt.h"
#include "common/ScopedTmpDir.h"
#include "document/OvrelaDoc.h"
#include "gui/AppSettings.h"
#include "gui/SettingsStore.h"
#include "gui/WindowMessages.h"
#include "imaging/CacheMan.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <memory>

namespace fixtures {

// Counts how often the wait cursor was shown.
class WaitCountingPrompt : public FakePrompt {
public:
    void BeginWait() override {
        ++waits;
        waiting = true;
    }
    void EndWait() override { waiting = false; }

    int waits = 0;
    bool waiting = false;
};

// A document shown in a real view of its own, with settings in a file of
// their own and a prompt that answers nothing. The canvas's client area is
// kept free of scroll bars unless a test asks for a large document.
struct CanvasKit {
    explicit CanvasKit(QSize viewSize = QSize(520, 420)) {
        settings.Load();
        settings.pixelsRealTime = 1 << 20;
        doc.OnNewDocument();
        view = std::make_unique<COvrelaView>(doc, settings);
        view->resize(viewSize);
        view->show();
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        doc.InitialUpdateAllViews();
        QApplication::processEvents();
    }

    COvrelaCtrl& Ctrl() const { return *view->Ctrl(); }
    QWidget* Viewport() const { return view->Ctrl()->viewport(); }
    LayerListPtr List() const { return doc.Current(); }
    int Steps() const { return int(doc.undo->states.size()); }

    // Adds a layer in front as one edit, the way the layer commands do.
    template <class Layer> std::shared_ptr<Layer> Add(std::shared_ptr<Layer> layer) {
        layer->cacheMan = doc.cacheMan;
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) { list.layers.push_back(layer); });
        return std::static_pointer_cast<Layer>(List()->layers.back());
    }
    std::shared_ptr<CKLayerF> AddFill(const QRect& rect, QRgb colour = 0xFF3060C0) {
        auto fill = std::make_shared<CKLayerF>(nullptr);
        fill->x = rect.x();
        fill->y = rect.y();
        fill->width = rect.width();
        fill->height = rect.height();
        fill->color = colour;
        return Add(fill);
    }
    // A picture stored in the document's store, shown at (x, y) in its size.
    std::shared_ptr<CKLayerI> AddImage(const QImage& picture, QPoint at = {}) {
        auto holder = std::make_shared<CBitmapHolder>();
        holder->CopyFrom(picture);
        QString key;
        doc.cacheMan->AddImage(holder, key);
        auto image = std::make_shared<CKLayerI>(nullptr);
        image->imageKey = key;
        image->width = image->naturalWidth = picture.width();
        image->height = image->naturalHeight = picture.height();
        image->x = at.x();
        image->y = at.y();
        return Add(image);
    }
    // An image layer without a picture, for the geometry of editing.
    std::shared_ptr<CKLayerI> AddImageShape(QSize natural, QPoint at, float scaleX = 1,
                                            float scaleY = 1) {
        auto image = std::make_shared<CKLayerI>(nullptr);
        image->naturalWidth = natural.width();
        image->naturalHeight = natural.height();
        image->x = at.x();
        image->y = at.y();
        image->SetScaleXValue(scaleX, false);
        image->SetScaleYValue(scaleY, false);
        return Add(image);
    }
    std::shared_ptr<CKLayer> Layer(int index) const { return List()->layers[index]; }

    void Select(std::vector<uint32_t> indices) {
        List()->selection = std::move(indices);
        doc.UpdateAllViews(nullptr, HINT_SELECTION);
    }

    // The client point of a document point, rounded to the pixel.
    QPoint At(float x, float y) const {
        const KPointF p = Ctrl().DocToClient({x, y});
        return {int(std::lround(p.x)), int(std::lround(p.y))};
    }

    void Press(QPoint at, Qt::KeyboardModifiers keys = {}) {
        QTest::mousePress(Viewport(), Qt::LeftButton, keys, at);
    }
    void MoveTo(QPoint at, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseEvent(QTest::MouseMove, Viewport(), Qt::NoButton, keys, at);
    }
    void Release(QPoint at, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseRelease(Viewport(), Qt::LeftButton, keys, at);
    }
    // Press, a few moves on the way, release.
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
        Press(from, keys);
        for (int step = 1; step <= 4; ++step)
            MoveTo(from + (to - from) * step / 4, keys);
        Release(to, keys);
    }
    // The pointer moves with no button down.
    void Hover(QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, Viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &move);
    }

    void PointerOverApp(bool over) { SendAppMessage(&Ctrl(), PointerOverAppMessage{over}); }

    QImage Grab() const {
        return Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    ScopedTmpDir tmp;
    QString settingsPath = tmp.filePath(QStringLiteral("settings.ini"));
    CSettingsStore store{settingsPath};
    CAppSettings settings{store};
    WaitCountingPrompt prompt;
    COvrelaDoc doc{prompt, 64 << 20};
    std::unique_ptr<COvrelaView> view;
};

inline QRect RectOf(const CKLayer& layer) {
    return QRect(layer.x, layer.y, layer.width, layer.height);
}

} // namespace fixtures
