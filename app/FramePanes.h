#pragma once

#include "app/MainFrame.h"

class CAppSettings;
class COvrelaDoc;

// Makes the canvas view, the layer list and the property pane for the frame
// and connects what they tell each other through it.
CMainFrame::Panes CreateFramePanes(CMainFrame& frame, COvrelaDoc& doc, CAppSettings& settings);
