/*
 * Builds the four panes the frame takes and wires the canvas control's signals to the frame and to
 * the 情報 pane. The pointer position goes to the status bar. The readout goes to both the colour
 * pane and the info pane, and clicks go to the info pane. Each connection names the frame or the
 * info pane as its context, so it ends when that receiver is destroyed. The canvas also gets the
 * frame's command table, and the info pane asks the canvas for readouts through a lambda.
 */
#include "app/FramePanes.h"

#include "canvas/OvrelaCtrl.h"
#include "canvas/OvrelaView.h"
#include "panes/InfoPane.h"
#include "panes/LayerListView.h"
#include "panes/LayerPropertyView.h"

#include <QStatusBar>

CMainFrame::Panes CreateFramePanes(CMainFrame& frame, COvrelaDoc& doc, CAppSettings& settings) {
    CMainFrame::Panes panes;
    auto* view = new COvrelaView(doc, settings);
    // The position is forwarded unchanged, so both sentinels must be equal for SetPointerPosition
    // to recognise a pointer that has left the canvas.
    static_assert(COvrelaCtrl::noPointer == CMainFrame::noPointer);
    QObject::connect(view->Ctrl(), &COvrelaCtrl::pointerPositionChanged, &frame,
                     [&frame](int x, int y) { frame.SetPointerPosition(x, y); });
    view->Ctrl()->SetCommandTable(&frame.Commands());
    QObject::connect(view->Ctrl(), &COvrelaCtrl::compareStatusChanged, &frame,
                     [&frame](const QString& text) { frame.SetCompareStatus(text); });
    QObject::connect(view->Ctrl(), &COvrelaCtrl::statusMessage, &frame,
                     [&frame](const QString& text) { frame.statusBar()->showMessage(text); });
    panes.view = view;
    panes.layerList = new CLayerListView(doc, frame.Commands());
    // Its natural width is where the pane column starts (the app asks its sizeHint).
    panes.properties = new CLayerPropertyView(doc, settings);
    COvrelaCtrl* canvas = view->Ctrl();
    // The lambda holds the control pointer by value and lets the pane read any canvas point on
    // demand.
    auto* info = new CInfoPane(doc, [canvas](QPoint at) { return canvas->ReadoutAt(at); });
    QObject::connect(canvas, &COvrelaCtrl::pointerReadout, &frame,
                     [&frame, info](const CPixelReadout& readout) {
                         frame.SetPointerColour(readout.composite);
                         info->ShowPointer(readout);
                     });
    // Only the leaving of the pointer matters here: the pane reacts to noPointer in x and ignores
    // every other position.
    QObject::connect(canvas, &COvrelaCtrl::pointerPositionChanged, info, [info](int x, int) {
        if (x == COvrelaCtrl::noPointer)
            info->PointerLeft();
    });
    QObject::connect(canvas, &COvrelaCtrl::canvasClicked, info, &CInfoPane::CanvasClicked);
    panes.info = info;
    return panes;
}
