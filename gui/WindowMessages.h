#pragma once

#include "gui/AppEvents.h"
#include "gui/ZoomLevels.h"

#include <QString>

// The messages the windows of the main frame send one another, each with
// what it carries.

// A project file was dropped: the frame asks, then opens it. Posted.
struct OpenProjectMessage {
    static constexpr AppMessage message = WM_APP_OPENPROJECT;
    QString path;
};

// The frame puts itself where it was when the program last ended, once
// before it is shown.
struct RestorePlacementMessage {
    static constexpr AppMessage message = WM_APP_RESTOREPLACEMENT;
};

// The canvas's layout or background changed: from the view bar, or from the
// settings pages (which the view bar then shows).
struct LayoutChangedMessage {
    static constexpr AppMessage message = WM_APP_LAYOUTCHANGED;
    bool fromSettings = false;
};

// The view bar asks the canvas for a zoom level.
struct SetZoomMessage {
    static constexpr AppMessage message = WM_APP_SETZOOM;
    int zoomIndex = 0;
    // Instead of the level: fit the canvas or the selected layers in the view.
    ZoomFit fit = ZoomFit::None;
};

// The canvas tells the view bar the zoom level it shows.
struct ZoomChangedMessage {
    static constexpr AppMessage message = WM_APP_ZOOMCHANGED;
    int zoomIndex = 0;
    // A fitted zoom between the listed levels; 0 for the level itself.
    float freeFactor = 0;
};

// Whether the pointer is over any window of the program.
struct PointerOverAppMessage {
    static constexpr AppMessage message = WM_APP_POINTEROVERAPP;
    bool over = false;
};

// The Ctrl key went down or up anywhere in the program.
struct CtrlKeyChangedMessage {
    static constexpr AppMessage message = WM_APP_CTRLKEYCHANGED;
    bool down = false;
};
