#pragma once

#include <QString>

// The program's name as its windows and message boxes show it.
inline const QString applicationTitle = QStringLiteral("Vitrelle");

// What the status bar says while a command's menu item or button is under the
// pointer, and the tooltip of its toolbar button; empty for commands without.
QString CommandPrompt(int command);
QString CommandTooltip(int command);
