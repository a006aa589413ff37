#pragma once

#include "model/AppMessages.h"

// What the document needs of a window that shows it: the canvas view and the
// two panes implement this; tests implement it to watch the protocol.
class CDocView {
public:
    virtual ~CDocView() = default;
    virtual void OnUpdate(CDocView* sender, int hint) = 0;
    // A new or opened project is shown for the first time: views start afresh
    // (scroll positions, zoom, caches) and then show it all.
    virtual void OnInitialUpdate() { OnUpdate(nullptr, HINT_ALL); }
    // WM_APP_SAVEFOCUS, WM_APP_RESTOREFOCUS, WM_APP_EDITBEGIN, WM_APP_EDITEND
    virtual void OnAppMessage(AppMessage message) = 0;
};
