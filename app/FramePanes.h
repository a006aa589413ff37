#pragma once

#include "app/MainFrame.h"

class CAppSettings;
class COvrelaDoc;

// Makes the canvas view, the layer list and the property pane for the frame:
// the canvas reports the pointer to the status bar and adds its commands to
// the frame's table, the list shows the frame's commands in its menu.
CMainFrame::Panes CreateFramePanes(CMainFrame& frame, COvrelaDoc& doc, CAppSettings& settings);
