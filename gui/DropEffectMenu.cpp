/*
 * Asks after a right-button drop whether to copy, move or cancel, and turns the chosen item back
 * into a DropEffect through the command number stored on it. AnswerDrag reports an effect to the
 * ongoing drag. FrameDropActions bundles the callbacks a frame window passes on, and starts the
 * wait cursor only once a drop is known to go ahead.
 */
#include "gui/DropEffectMenu.h"

#include "gui/CommandIds.h"
#include "gui/WindowMessages.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDropEvent>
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
        AddItem(*menu, ID_DROP_COPY_HERE,
                QCoreApplication::translate("DropEffectMenu", "ここにコピー(&C)"));
    if (moveAllowed)
        AddItem(*menu, ID_DROP_MOVE_HERE,
                QCoreApplication::translate("DropEffectMenu", "ここに移動(&M)"));
    // The separator and cancel are added even when neither effect is allowed, which leaves cancel
    // as the only item.
    menu->addSeparator();
    AddItem(*menu, ID_DROP_CANCEL, QCoreApplication::translate("DropEffectMenu", "キャンセル"));
    return menu;
}

DropEffect DropEffectOf(const QAction* chosen) {
    // A dismissed menu gives no action. It and the cancel item both fall to the default and mean
    // no drop.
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
    // exec blocks until the menu closes. The unique_ptr then deletes the menu, which also takes it
    // out of the owner's children.
    const std::unique_ptr<QMenu> menu(CreateDropEffectMenu(copyAllowed, moveAllowed, owner));
    return DropEffectOf(menu->exec(QCursor::pos()));
}

bool CtrlHeld(const QDropEvent& event) {
    return event.modifiers() & Qt::ControlModifier;
}

void AnswerDrag(QDropEvent& event, int effect) {
    event.setDropAction(effect == DropCopy   ? Qt::CopyAction
                        : effect == DropMove ? Qt::MoveAction
                                             : Qt::IgnoreAction);
    // Ignoring tells the source that nothing was taken; any other effect is accepted with its
    // matching action.
    if (effect == DropNone)
        event.ignore();
    else
        event.accept();
}

DropActions FrameDropActions(QWidget& target, CDropWait& wait,
                             const std::function<int(bool moveAllowed)>& ask,
                             std::optional<QPoint> placeAt) {
    DropActions actions;
    // wait is captured by reference and must outlive the returned actions; ask is copied in.
    actions.askEffect = [&wait, ask](bool moveAllowed) {
        const int effect = ask(moveAllowed);
        if (effect != DropNone)
            wait.Begin();
        return effect;
    };
    actions.placeAt = placeAt;
    actions.openProject = [&target](const QString& path) {
        PostAppMessage(target.window(), OpenProjectMessage{path});
    };
    return actions;
}
