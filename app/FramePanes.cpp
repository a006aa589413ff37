#include "app/FramePanes.h"

#include "canvas/OvrelaCtrl.h"
#include "canvas/OvrelaView.h"
#include "panes/LayerPropertyView.h"

#include <QFrame>

namespace {

// Holds the place of a window that is not built yet.
QWidget* Placeholder(const QString& name, QSize size) {
    auto* frame = new QFrame;
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumSize(size);
    return frame;
}

} // namespace

CMainFrame::Panes CreateFramePanes(CMainFrame& frame, COvrelaDoc& doc, CAppSettings& settings) {
    CMainFrame::Panes panes;
    auto* view = new COvrelaView(doc, settings);
    static_assert(COvrelaCtrl::noPointer == CMainFrame::noPointer);
    QObject::connect(view->Ctrl(), &COvrelaCtrl::pointerPositionChanged, &frame,
                     [&frame](int x, int y) { frame.SetPointerPosition(x, y); });
    view->Ctrl()->SetCommandTable(&frame.Commands());
    panes.view = view;
    panes.layerList = Placeholder(QStringLiteral("layerListPane"), QSize(100, 100));
    // Its natural width is where the pane column starts (the app asks its sizeHint).
    panes.properties = new CLayerPropertyView(doc, settings);
    return panes;
}
