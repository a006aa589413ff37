#pragma once

// Messages between the program's own windows, numbered from the application
// range. The document sends the focus and edit messages to its views.
enum AppMessage : unsigned {
    WM_APP_VALUECOMMIT = 32868,
    WM_APP_OPENPROJECT = 32869,
    WM_APP_SAVEFOCUS = 32870,
    WM_APP_RESTOREFOCUS = 32871,
    WM_APP_EDITBEGIN = 32872,
    WM_APP_EDITEND = 32873,
    WM_APP_RESTOREPLACEMENT = 32874,
    WM_APP_LAYOUTCHANGED = 32876,
    WM_APP_SETZOOM = 32877,
    WM_APP_ZOOMCHANGED = 32878,
    WM_APP_COLORNOTIFY = 32879,
    WM_APP_SLIDERNOTIFY = 32880,
    WM_APP_POINTEROVERAPP = 32881,
    WM_APP_CTRLKEYCHANGED = 32882,
};

// What a view is told has changed; each view decides how much to rebuild.
enum UpdateHint : int {
    HINT_ALL = 0,
    HINT_STRUCTURE = 1,
    HINT_SELECTION = 2,
    HINT_PROPERTIES = 4,
};
