#pragma once

#include "document/OvrelaDoc.h"
#include "model/DocView.h"

#include <QWidget>

class CAppSettings;
class COvrelaCtrl;
class COvrelaViewBar;
class CPointPairPanel;

// The document's view: the view bar on top and the canvas below it. It tells
// the canvas what the document reports: a changed selection only repaints the
// frames, anything else lays the canvas out and renders it again.
class COvrelaView : public QWidget, public CDocView {
    Q_OBJECT
public:
    COvrelaView(COvrelaDoc& doc, CAppSettings& settings, QWidget* parent = nullptr);
    ~COvrelaView() override;

    // The document, or nothing once it is gone.
    COvrelaDoc* Document() const { return link.Document(); }
    COvrelaCtrl* Ctrl() const { return ctrl; }
    COvrelaViewBar* Bar() const { return bar; }
    // Beside the canvas while the point-pair tool is current.
    CPointPairPanel* PointPairs() const { return pointPairs; }

    void OnUpdate(CDocView* sender, int hint) override;
    // A new or opened project: scroll positions 0, the default zoom, caches empty.
    void OnInitialUpdate() override;
    // Nothing to keep or give back: the canvas always shows the current state.
    void OnAppMessage(AppMessage) override {}

private:
    CAppSettings& settings;
    COvrelaViewBar* bar;
    COvrelaCtrl* ctrl;
    CPointPairPanel* pointPairs;
    CDocViewLink link;
};
