#pragma once

// The program's commands, numbered as its menus number them. Every command has
// one QAction in the main frame; menus, toolbar, context menus and keyboard
// shortcuts all reach a command through its number.
enum CommandId : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_MRU_FILE1 = 57616, // the recent projects follow in order
    ID_EDIT_CLEAR = 57632,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_PASTE_HERE = 57639,
    ID_EDIT_SELECT_ALL = 57642,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_ADD_IMAGE_FILE = 32772,
    ID_DROP_COPY_HERE = 32789,
    ID_DROP_MOVE_HERE = 32790,
    ID_DROP_CANCEL = 32792,
    ID_TOOLS_SETTINGS = 32794,
    ID_ADD_RECT_FILL = 32799,
    ID_ADD_ELLIPSE_FILL = 32802,
    ID_BRING_TO_FRONT = 32808,
    ID_SEND_TO_BACK = 32809,
    ID_HELP_HOMEPAGE = 32811,
    ID_COPY_COMPOSITE = 32813,
    ID_PIVOT = 32820,
    ID_SET_PIVOT_HERE = 32821,
    ID_RELEASE_PIVOT = 32822,
    ID_OVERLAY_MODE = 32880,
    ID_OVERLAY_CLICK_THROUGH = 32881,
    ID_CAPTURE_SCREEN = 32900,
    ID_COMPARE_OFF = 32830,
    ID_COMPARE_DIFFERENCE = 32831,
    ID_COMPARE_BLINK = 32832,
    ID_COMPARE_SWIPE = 32833,
    ID_COMPARE_TINT = 32834,
    ID_COMPARE_AMPLIFIED = 32835,
    ID_COMPARE_SWIPE_ACROSS = 32836,
    ID_COMPARE_MAGENTA_GREEN = 32837,
    ID_ALIGN_POINTS = 32850,
    ID_AUTO_ALIGN = 32851,
    ID_VIEW_FIT = 32860,
    ID_VIEW_FIT_SELECTION = 32861,
    ID_TOOL_RULER = 32862,
    ID_RULER_LEVEL = 32863,
    ID_RULER_UPRIGHT = 32864,
    ID_RULER_LENGTH = 32865,
};

// How many recent projects the File menu lists.
inline constexpr int recentFileCount = 4;
