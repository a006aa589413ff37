#pragma once

#include "gui/CommandTable.h"

#include <span>

class QMenu;
class QWidget;

// A context menu of commands (0 stands for a separator) with the catalog's
// texts, whose items take their state from the commands' update rules (a
// command nobody answers is disabled). A chosen command runs with the context
// once the menu has closed, so that it never changes the document under an
// open menu. The menu deletes itself once closed and shows its commands'
// prompts in the status bar (see ShowCommandPrompts).
QMenu* CreateCommandMenu(std::span<const int> items, const CCommandTable& commands, QWidget* parent,
                         const CommandContext& context = {});

// While an item whose data is a command is hovered, the command's prompt goes
// up from the owner to the window's status bar, as the main menu's do; a popup
// menu is a window of its own, where the prompt would otherwise end.
void ShowCommandPrompts(QMenu* menu, QWidget* owner);
