#include "gui/CommandMenu.h"

#include "gui/CommandTable.h"

#include <QMenu>

QMenu* CreateCommandMenu(std::span<const CommandMenuItem> items, const CCommandTable& commands,
                         QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const CommandMenuItem& item : items) {
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        action->setData(item.command);
        const CommandState state = commands.State(item.command);
        action->setEnabled(state.enabled);
        if (state.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        const int command = item.command;
        QObject::connect(action, &QAction::triggered, menu,
                         [&commands, command] { commands.Run(command); });
    }
    return menu;
}
