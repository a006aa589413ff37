/*
 * Builds the document's view: the view bar above a row holding the canvas and the point-pair
 * panel. It wires the bar and the canvas to each other and passes each document update on to the
 * canvas and the panel. A selection hint only refreshes the compare status and repaints. Any other
 * hint also recomputes scroll ranges and marks the composite and the compare views for drawing
 * again.
 */
#include "canvas/OvrelaView.h"

#include "canvas/OvrelaCtrl.h"
#include "canvas/OvrelaViewBar.h"
#include "canvas/PointPairPanel.h"
#include "document/OvrelaDoc.h"
#include "gui/AppSettings.h"
#include "gui/Shortcuts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

COvrelaView::COvrelaView(COvrelaDoc& doc, CAppSettings& settings, QWidget* parent)
    : QWidget(parent), settings(settings), bar(new COvrelaViewBar(settings)),
      ctrl(new COvrelaCtrl(*this, settings)), pointPairs(new CPointPairPanel(*ctrl)),
      link(doc, *this) {
    setObjectName(QStringLiteral("canvasView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(ctrl, 1);
    body->addWidget(pointPairs);
    layout->addLayout(body, 1);
    bar->SetCanvas(ctrl);
    ctrl->SetViewBar(bar);
    // A change to a compare control in the bar reaches the canvas, and the canvas shows or hides
    // the bar's compare row as a compare view comes and goes.
    connect(bar, &COvrelaViewBar::compareSettingsChanged, ctrl, &COvrelaCtrl::SetCompareSettings);
    connect(ctrl, &COvrelaCtrl::compareShown, bar, &COvrelaViewBar::ShowCompareSettings);
    new CShortcutFilter(fullShortcuts, this);
    setMinimumSize(100, 100);
    // The canvas shows large pictures before their decode is complete.
    doc.SetDecodeInBackground(true);
}

// The canvas goes first, while it can still end a drag through this view.
COvrelaView::~COvrelaView() {
    delete ctrl;
}

void COvrelaView::OnUpdate(CDocView*, int hint) {
    if (hint != HINT_SELECTION) {
        ctrl->UpdateScrollRanges();
        ctrl->SetCompositeDirty();
        ctrl->InvalidateCompare();
    }
    // Another selection may compare another layer, or none.
    ctrl->RefreshCompareStatusSoon();
    ctrl->Invalidate();
    ctrl->FitFirstPictures();
    pointPairs->Refresh();
}

void COvrelaView::OnInitialUpdate() {
    ctrl->ResetForDocument(settings.defaultZoomIndex);
    // HINT_ALL is not the selection hint, so the first update takes the full path on top of the
    // reset.
    OnUpdate(nullptr, HINT_ALL);
}
