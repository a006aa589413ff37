#include "gui/DropEffectMenu.h"

#include "gui/CommandIds.h"

#include <QCursor>
#include <QMenu>

#include <memory>

namespace {

void AddItem(QMenu& menu, int command, const QString& text) {
    menu.addAction(text)->setData(command);
}

} // namespace

QMenu* CreateDropEffectMenu(bool copyAllowed, bool moveAllowed, QWidget* parent) {
    auto* menu = new QMenu(parent);
    if (copyAllowed)
        AddItem(*menu, ID_DROP_COPY_HERE, QStringLiteral("ここにコピー(&C)"));
    if (moveAllowed)
        AddItem(*menu, ID_DROP_MOVE_HERE, QStringLiteral("ここに移動(&M)"));
    menu->addSeparator();
    AddItem(*menu, ID_DROP_CANCEL, QStringLiteral("キャンセル"));
    return menu;
}

DropEffect DropEffectOf(const QAction* chosen) {
    switch (chosen ? chosen->data().toInt() : 0) {
    case ID_DROP_COPY_HERE:
        return DropCopy;
    case ID_DROP_MOVE_HERE:
        return DropMove;
    default:
        return DropNone;
    }
}

DropEffect AskDropEffect(QWidget* owner, bool copyAllowed, bool moveAllowed) {
    const std::unique_ptr<QMenu> menu(CreateDropEffectMenu(copyAllowed, moveAllowed, owner));
    return DropEffectOf(menu->exec(QCursor::pos()));
}
