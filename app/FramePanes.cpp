#include "app/FramePanes.h"

#include "panes/LayerListView.h"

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
    Q_UNUSED(settings);
    CMainFrame::Panes panes;
    panes.view = Placeholder(QStringLiteral("canvasView"), QSize(100, 100));
    auto* layerList = new CLayerListView(doc, frame.Commands());
    layerList->setObjectName(QStringLiteral("layerListPane"));
    panes.layerList = layerList;
    panes.properties = Placeholder(QStringLiteral("propertyPane"), QSize(100, 100));
    return panes;
}
