/*
 * Builds self-deleting context menus from lists of command numbers, with texts from the catalog
 * and enabled and checked states from the command table. A chosen item goes through the table's
 * Run, which checks the state again. ShowCommandPrompts sends each hovered item's prompt to the
 * status bar.
 */
#include "gui/CommandMenu.h"

#include "gui/CommandCatalog.h"

#include <QCoreApplication>
#include <QMenu>
#include <QStatusTipEvent>

QMenu* CreateCommandMenu(std::span<const int> items, const CCommandTable& commands, QWidget* parent,
                         const CommandContext& context) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const int command : items) {
        if (command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(CommandText(command));
        action->setData(command);
        // The state is read once, when the menu is built, and is not refreshed while the menu
        // stays open.
        const CommandState state = commands.State(command);
        action->setEnabled(state.enabled);
        action->setCheckable(DescribeCommand(command).checkable);
        action->setChecked(state.checked);
        QObject::connect(
            action, &QAction::triggered, parent,
            [&commands, command, context] { commands.Run(command, context); },
            Qt::QueuedConnection);
    }
    ShowCommandPrompts(menu, parent);
    return menu;
}

void ShowCommandPrompts(QMenu* menu, QWidget* owner) {
    const auto show = [owner](const QString& prompt) {
        QStatusTipEvent tip(prompt);
        QCoreApplication::sendEvent(owner, &tip);
    };
    QObject::connect(menu, &QMenu::hovered, owner,
                     [show](QAction* action) { show(CommandPrompt(action->data().toInt())); });
    // An empty prompt on hiding clears the text the last hovered item left in the status bar.
    QObject::connect(menu, &QMenu::aboutToHide, owner, [show] { show({}); });
}
