#pragma once

#include "exchange/Import.h"

class QAction;
class QMenu;
class QWidget;

// The question after a drag with the right button: "ここにコピー(&C)",
// "ここに移動(&M)" or "キャンセル". An effect that is not allowed is not offered;
// cancel always is.
QMenu* CreateDropEffectMenu(bool copyAllowed, bool moveAllowed, QWidget* parent);

// The effect an item of that menu stands for; none for cancel or no item.
DropEffect DropEffectOf(const QAction* chosen);

// Shows the question at the pointer and waits for the answer; dismissing the
// menu cancels.
DropEffect AskDropEffect(QWidget* owner, bool copyAllowed, bool moveAllowed);
