#pragma once

#include <QString>

#include <span>

class CCommandTable;
class QMenu;
class QWidget;

// One item of a context menu: a command and its text; command 0 is a separator.
struct CommandMenuItem {
    int command;
    QString text;
};

// A context menu whose items take their state from the commands' update rules
// (a command nobody answers is disabled) and run their command when chosen.
// The menu deletes itself once closed and shows its commands' prompts in the
// status bar (see ShowCommandPrompts).
QMenu* CreateCommandMenu(std::span<const CommandMenuItem> items, const CCommandTable& commands,
                         QWidget* parent);

// While an item whose data is a command is hovered, the command's prompt goes
// up from the owner to the window's status bar, as the main menu's do; a popup
// menu is a window of its own, where the prompt would otherwise end.
void ShowCommandPrompts(QMenu* menu, QWidget* owner);
