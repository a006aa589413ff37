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
// The menu deletes itself once closed.
QMenu* CreateCommandMenu(std::span<const CommandMenuItem> items, const CCommandTable& commands,
                         QWidget* parent);
